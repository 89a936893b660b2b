#include "CliPlatform.h"

#include <ostream>

namespace tarvex::cli {

CliPlatform::CliPlatform(std::ostream& out, std::ostream& err, DesktopLookup desktopLookup,
                         std::optional<std::string> effectiveDate)
    : m_out(out), m_err(err), m_desktopLookup(std::move(desktopLookup)), m_effectiveDate(std::move(effectiveDate)) {}

std::optional<CalendarDate> CliPlatform::AskEffectiveDate() {
    if (!m_effectiveDate) return std::nullopt;
    return ParseEffectiveDate(*m_effectiveDate).value_or(CalendarDate{});
}

void CliPlatform::ShowMessage(const Message& message) { WriteMessage(m_out, m_err, message); }

void WriteMessage(std::ostream& out, std::ostream& err, const Message& message) {
    const std::string& strText = message.strCommandLineText.empty() ? message.strText : message.strCommandLineText;
    const bool bCompletion = message.meaning == MessageMeaning::Completion;
    std::ostream& stream = bCompletion ? out : err;
    if (!bCompletion) stream << kErrorPrefix;
    stream << strText << '\n';
    if (!message.strDetails.empty()) {
        stream << message.strDetails;
        if (message.strDetails.back() != '\n') stream << '\n';
    }
    stream.flush();
}

}  // namespace tarvex::cli
