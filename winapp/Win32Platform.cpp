#include "Win32Platform.h"

#include "DesktopFolder.h"
#include "EffectiveDateDialog.h"
#include "MessageBoxes.h"

namespace tarvex::win {

HWND Win32Platform::ActiveWindow() const {
    const HWND hActive = GetActiveWindow();  // of this thread only
    return hActive ? hActive : m_hMainWindow;
}

void Win32Platform::ShowMessage(const Message& message) {
    if (m_pFeedback) m_pFeedback->Hide();
    ShowMessageBox(ActiveWindow(), message);
}

std::optional<CalendarDate> Win32Platform::AskEffectiveDate() {
    if (m_pFeedback) m_pFeedback->Hide();
    return win::AskEffectiveDate(m_hMainWindow);
}

DesktopFolderLookup Win32Platform::DesktopFolder() { return FindDesktopFolder(); }

// The modal run ends once the drop handler has returned.
void Win32Platform::EndMainWindow() { EndDialog(m_hMainWindow, IDOK); }

ProgressAnswer Win32Platform::ReportProgress(const ConversionProgress& progress) {
    if (!m_pFeedback) return ProgressAnswer::Continue;
    m_pFeedback->Show(progress);
    m_pFeedback->Pump();
    return m_pFeedback->StopAsked() ? ProgressAnswer::Stop : ProgressAnswer::Continue;
}

}  // namespace tarvex::win
