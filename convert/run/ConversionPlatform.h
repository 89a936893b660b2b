#pragma once
// The four services a conversion run needs from whatever front end hosts it.
// The desktop program implements them with Qt widgets, the headless converter
// with its output streams and options, and tests with a fake.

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
    virtual std::optional<CalendarDate> AskEffectiveDate() = 0;

    // The user's desktop folder, or why it cannot be found.
    virtual DesktopFolderLookup DesktopFolder() = 0;

    // Ends the main window after a finished conversion.
    virtual void EndMainWindow() = 0;
};

}  // namespace tarvex
