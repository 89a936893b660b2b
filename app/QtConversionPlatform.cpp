#include "QtConversionPlatform.h"

#include <QString>

#include "DesktopFolder.h"
#include "EffectiveDateDlg.h"
#include "MessageBox.h"
#include "TarvexDlg.h"

namespace tarvex {

void QtConversionPlatform::ShowMessage(const Message& message) {
    m_mainWindow.HideRunProgress();
    AfxMessageBox(message, &m_mainWindow);
}

std::optional<CalendarDate> QtConversionPlatform::AskEffectiveDate() {
    m_mainWindow.HideRunProgress();
    CEffectiveDate dlg(&m_mainWindow);
    if (dlg.DoModal() == 0) return std::nullopt;
    return dlg.m_acceptedDate;
}

DesktopFolderLookup QtConversionPlatform::DesktopFolder() { return FindDesktopFolder(); }

void QtConversionPlatform::EndMainWindow() { m_mainWindow.OnOK(); }

ProgressAnswer QtConversionPlatform::ReportProgress(const ConversionProgress& progress) {
    return m_mainWindow.OnRunProgress(progress);
}

}  // namespace tarvex
