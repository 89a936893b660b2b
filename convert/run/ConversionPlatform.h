#pragma once
// The services a conversion run needs from whatever front end hosts it.
// The desktop programs implement them with their windows, the headless
// converter with its output streams and options, and tests with a fake.

#include "run/ConversionProgress.h"
#include "run/DesktopFolderLookup.h"
#include "run/EffectiveDate.h"
#include "run/Messages.h"

#include <filesystem>
#include <optional>

namespace tarvex {

class IConversionPlatform {
public:
    virtual ~IConversionPlatform() = default;

    // Shows a modal message with one OK button; returns once it is dismissed.
    virtual void ShowMessage(const Message& message) = 0;

    // Asks the user for the effective date; none means the user cancelled.
    // A dialog may refuse a day itself (CheckEffectiveDate); the run checks
    // the answer again either way.
    [[nodiscard]] virtual std::optional<CalendarDate> AskEffectiveDate() = 0;

    // The user's desktop folder, or why it cannot be found.
    virtual DesktopFolderLookup DesktopFolder() = 0;

    // Ends the main window after a finished conversion.
    virtual void EndMainWindow() = 0;

    // How far the run has read the report, told on the run's thread at most
    // every kProgressInterval while it works; the answer says whether to go
    // on. A desktop program shows it and handles its window's events here,
    // so the window repaints and takes Cancel while the run goes on.
    [[nodiscard]] virtual ProgressAnswer ReportProgress(const ConversionProgress& progress) {
        static_cast<void>(progress);
        return ProgressAnswer::Continue;
    }
};

}  // namespace tarvex
