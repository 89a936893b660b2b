#pragma once
// The conversion's platform in Tarvex.exe: message boxes, the date dialog,
// the shell's desktop folder and the end of the main window.

#include "RunFeedback.h"
#include "run/ConversionPlatform.h"

#include <windows.h>

namespace tarvex::win {

class Win32Platform : public IConversionPlatform {
public:
    // feedback, when given, shows the run's progress in the main window.
    explicit Win32Platform(HWND hMainWindow, RunFeedback* pFeedback = nullptr)
        : m_hMainWindow(hMainWindow), m_pFeedback(pFeedback) {}

    void ShowMessage(const Message& message) override;
    std::optional<CalendarDate> AskEffectiveDate() override;
    DesktopFolderLookup DesktopFolder() override;
    void EndMainWindow() override;
    // Shown in the main window, whose pending messages are handled meanwhile.
    ProgressAnswer ReportProgress(const ConversionProgress& progress) override;

private:
    // The program's window the user is working in: the active one, else the main window.
    HWND ActiveWindow() const;

    HWND m_hMainWindow;
    RunFeedback* m_pFeedback;
};

}  // namespace tarvex::win
