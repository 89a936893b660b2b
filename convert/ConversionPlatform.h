#pragma once
// The four services a conversion run needs from whatever front end hosts it.
// The desktop program implements them with Qt widgets, the headless converter
// with its output streams and options, and tests with a fake.

#include "EffectiveDate.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tarvex {

enum class MessageIcon {
    Error,        // refusals and failures
    Information,  // the completion report and the stop after a cancelled date
};

class IConversionPlatform {
public:
    virtual ~IConversionPlatform() = default;

    // Shows a modal message with one OK button; returns once it is dismissed.
    virtual void ShowMessage(const std::string& strText, MessageIcon icon) = 0;

    // Asks the user for the effective date. The platform applies the acceptance
    // rule itself (IsAcceptedEffectiveDay); none means the user cancelled.
    virtual std::optional<CalendarDate> AskEffectiveDate() = 0;

    // File-system path of the user's desktop folder; none when it cannot be found.
    virtual std::optional<std::filesystem::path> DesktopFolder() = 0;

    // Ends the main window after a finished conversion.
    virtual void EndMainWindow() = 0;
};

}  // namespace tarvex
