#pragma once
// The conversion core's platform, provided with Qt widgets for the desktop
// program.

#include "run/ConversionPlatform.h"

namespace tarvex {

class CTarvexDlg;

class QtConversionPlatform final : public IConversionPlatform {
public:
    explicit QtConversionPlatform(CTarvexDlg& mainWindow) : m_mainWindow(mainWindow) {}

    void ShowMessage(const Message& message) override;
    // The effective date dialog, owned by the main window while it runs.
    std::optional<CalendarDate> AskEffectiveDate() override;
    DesktopFolderLookup DesktopFolder() override;
    void EndMainWindow() override;
    // Shown in the main window, whose events are handled meanwhile.
    ProgressAnswer ReportProgress(const ConversionProgress& progress) override;

private:
    CTarvexDlg& m_mainWindow;
};

}  // namespace tarvex
