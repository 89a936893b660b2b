#include "DesktopFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tarvex {

std::optional<std::string> FindDesktopFolder() {
    const QString strDesktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (strDesktop.isEmpty() || !QFileInfo(strDesktop).isDir()) return std::nullopt;
    // Native separators and the local 8-bit encoding, as the core's paths are.
    return QDir::toNativeSeparators(strDesktop).toLocal8Bit().toStdString();
}

}  // namespace tarvex
