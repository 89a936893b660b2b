#include "ProgressLine.h"

#include "CliPlatform.h"

namespace tarvex::cli {
namespace {

constexpr std::chrono::milliseconds kRewriteAfter{250};

// A size in the unit that shows it in a few digits.
std::string InUnit(std::uint64_t nBytes, std::uint64_t nUnit) { return std::to_string(nBytes / nUnit); }

}  // namespace

std::string DescribeProgress(const ConversionProgress& progress) {
    const bool bMegabytes = progress.nBytesTotal >= 10'000'000;
    const std::uint64_t nUnit = bMegabytes ? 1'000'000 : 1'000;
    return std::to_string(progress.PartRead(100)) + "% of the report read (" + InUnit(progress.nBytesRead, nUnit) +
           " of " + InUnit(progress.nBytesTotal, nUnit) + (bMegabytes ? " MB)" : " kB)");
}

void ProgressLine::Show(const ConversionProgress& progress) {
    if (progress.working < kProgressShownAfter) return;
    // A new percentage at once, other news a few times a second.
    const bool bNewPart = progress.PartRead(100) != m_nShownPart;
    if (!bNewPart && !m_strShown.empty() && progress.working - m_shownAt < kRewriteAfter) return;
    const std::string strLine = kErrorPrefix + DescribeProgress(progress);
    if (strLine == m_strShown) return;
    // Blanks over what a longer line left.
    const std::size_t nLeft = m_strShown.size() > strLine.size() ? m_strShown.size() - strLine.size() : 0;
    m_err.Write("\r" + strLine + std::string(nLeft, ' '));
    m_err.Flush();
    m_strShown = strLine;
    m_nShownPart = progress.PartRead(100);
    m_shownAt = progress.working;
}

void ProgressLine::Clear() {
    if (m_strShown.empty()) return;
    m_err.Write("\r" + std::string(m_strShown.size(), ' ') + "\r");
    m_err.Flush();
    m_strShown.clear();
    m_nShownPart = -1;
}

}  // namespace tarvex::cli
