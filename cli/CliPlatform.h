#pragma once
// The conversion's platform on a terminal: messages go to the given streams
// (information to out, errors to err), the date and the folder come from the
// command line.

#include "ConversionPlatform.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

namespace tarvex::cli {

class CliPlatform : public IConversionPlatform {
public:
    using DesktopLookup = std::function<std::optional<std::filesystem::path>()>;

    CliPlatform(std::ostream& out, std::ostream& err, DesktopLookup desktopLookup,
                std::optional<CalendarDate> effectiveDate);

    void ShowMessage(const std::string& strText, MessageIcon icon) override;
    std::optional<CalendarDate> AskEffectiveDate() override { return m_effectiveDate; }
    std::optional<std::filesystem::path> DesktopFolder() override { return m_desktopLookup(); }
    void EndMainWindow() override { m_bEnded = true; }

    bool Ended() const { return m_bEnded; }

private:
    std::ostream& m_out;
    std::ostream& m_err;
    DesktopLookup m_desktopLookup;
    std::optional<CalendarDate> m_effectiveDate;
    bool m_bEnded = false;
};

}  // namespace tarvex::cli
