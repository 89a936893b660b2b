#pragma once
// The conversion's platform on a terminal: completion goes to out, every
// refusal and stop to err; the date and the folder come from the command line.
// A long run's progress goes to a ProgressLine, when one is given.

#include "ProgressLine.h"
#include "TextOutput.h"
#include "run/ConversionPlatform.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvex::cli {

// Every error line of the converter begins with this.
inline constexpr const char* kErrorPrefix = "tarvex-convert: ";

class CliPlatform : public IConversionPlatform {
public:
    using DesktopLookup = std::function<DesktopFolderLookup()>;

    CliPlatform(TextOutput& out, TextOutput& err, DesktopLookup desktopLookup, std::optional<std::string> effectiveDate,
                ProgressLine* pProgressLine = nullptr);

    void ShowMessage(const Message& message) override;
    // The date as given; a text that names no date gives no calendar day,
    // which the run refuses as malformed.
    std::optional<CalendarDate> AskEffectiveDate() override;
    DesktopFolderLookup DesktopFolder() override { return m_desktopLookup(); }
    void EndMainWindow() override {}
    // Never stops the run: an interrupted converter ends by its signal.
    ProgressAnswer ReportProgress(const ConversionProgress& progress) override;

private:
    TextOutput& m_out;
    TextOutput& m_err;
    DesktopLookup m_desktopLookup;
    std::optional<std::string> m_effectiveDate;
    ProgressLine* m_pProgressLine;
};

// Writes a message as the converter shows it: its command-line wording,
// "tarvex-convert: " before a refusal or a stop; first its detail lines on
// err, each with that prefix too.
void WriteMessage(TextOutput& out, TextOutput& err, const Message& message);

}  // namespace tarvex::cli
