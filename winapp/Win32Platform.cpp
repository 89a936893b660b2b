#include "Win32Platform.h"

#include "DesktopFolder.h"
#include "EffectiveDateDialog.h"
#include "MessageBoxes.h"

namespace tarvex::win {

HWND Win32Platform::ActiveWindow() const {
    const HWND hActive = GetActiveWindow();  // of this thread only
    return hActive ? hActive : m_hMainWindow;
}

void Win32Platform::ShowMessage(const Message& message) { ShowMessageBox(ActiveWindow(), message); }

std::optional<CalendarDate> Win32Platform::AskEffectiveDate() { return win::AskEffectiveDate(m_hMainWindow); }

DesktopFolderLookup Win32Platform::DesktopFolder() { return FindDesktopFolder(); }

// The modal run ends once the drop handler has returned.
void Win32Platform::EndMainWindow() { EndDialog(m_hMainWindow, IDOK); }

}  // namespace tarvex::win
