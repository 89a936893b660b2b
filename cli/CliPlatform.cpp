#include "CliPlatform.h"

#include <string>

namespace tarvex::cli {

CliPlatform::CliPlatform(TextOutput& out, TextOutput& err, DesktopLookup desktopLookup,
                         std::optional<std::string> effectiveDate, ProgressLine* pProgressLine)
    : m_out(out),
      m_err(err),
      m_desktopLookup(std::move(desktopLookup)),
      m_effectiveDate(std::move(effectiveDate)),
      m_pProgressLine(pProgressLine) {}

ProgressAnswer CliPlatform::ReportProgress(const ConversionProgress& progress) {
    if (m_pProgressLine) m_pProgressLine->Show(progress);
    return ProgressAnswer::Continue;
}

std::optional<CalendarDate> CliPlatform::AskEffectiveDate() {
    if (!m_effectiveDate) return std::nullopt;
    return ParseEffectiveDate(*m_effectiveDate).value_or(CalendarDate{});
}

void CliPlatform::ShowMessage(const Message& message) {
    if (m_pProgressLine) m_pProgressLine->Clear();
    WriteMessage(m_out, m_err, message);
}

void WriteMessage(TextOutput& out, TextOutput& err, const Message& message) {
    const std::string& strText = message.strCommandLineText.empty() ? message.strText : message.strCommandLineText;
    const bool bCompletion = message.meaning == MessageMeaning::Completion;
    // Detail lines (the error rows of a price file) are for the person
    // watching, on stderr, each marked like every other error line, and
    // written at once: stderr is unbuffered.
    std::string strLines;
    for (std::size_t nStart = 0; nStart < message.strDetails.size();) {
        std::size_t nEnd = message.strDetails.find('\n', nStart);
        if (nEnd == std::string::npos) nEnd = message.strDetails.size();
        strLines += kErrorPrefix;
        strLines.append(message.strDetails, nStart, nEnd - nStart);
        strLines += '\n';
        nStart = nEnd + 1;
    }
    err.Write(strLines);
    err.Flush();
    TextOutput& stream = bCompletion ? out : err;
    if (!bCompletion) stream.Write(kErrorPrefix);
    stream.Write(strText);
    stream.Write("\n");
    stream.Flush();
}

}  // namespace tarvex::cli
