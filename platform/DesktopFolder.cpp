#include "DesktopFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvex {

std::optional<std::filesystem::path> FindDesktopFolder() {
    const QString strDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (strDesktop.isEmpty() || QDir::isRelativePath(strDesktop) || !QFileInfo(strDesktop).isDir()) return std::nullopt;
    // The bytes of the file name, as the system knows it.
    return std::filesystem::path(QFile::encodeName(strDesktop).toStdString());
}

}  // namespace tarvex
