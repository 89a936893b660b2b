#pragma once
// The conversion's platform in Tarvex.exe: message boxes, the date dialog,
// the shell's desktop folder and the end of the main window.

#include "run/ConversionPlatform.h"

#include <windows.h>

namespace tarvex::win {

class Win32Platform : public IConversionPlatform {
public:
    explicit Win32Platform(HWND hMainWindow) : m_hMainWindow(hMainWindow) {}

    void ShowMessage(const Message& message) override;
    std::optional<CalendarDate> AskEffectiveDate() override;
    DesktopFolderLookup DesktopFolder() override;
    void EndMainWindow() override;

private:
    // The program's window the user is working in: the active one, else the main window.
    HWND ActiveWindow() const;

    HWND m_hMainWindow;
};

}  // namespace tarvex::win
