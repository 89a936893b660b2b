#include "ProgressLine.h"

#include "CliPlatform.h"

namespace tarvex::cli {
namespace {

constexpr std::chrono::milliseconds kRewriteAfter{250};

struct Unit {
    std::uint64_t nBytes;
    const char* pszName;
};

// The unit that shows the report's size in a few digits, never as 0.
Unit UnitFor(std::uint64_t nTotal) {
    if (nTotal >= 10'000'000) return {1'000'000, "MB"};
    if (nTotal >= 10'000) return {1'000, "kB"};
    return {1, "bytes"};
}

}  // namespace

std::string DescribeProgress(const ConversionProgress& progress) {
    const Unit unit = UnitFor(progress.nBytesTotal);
    return std::to_string(progress.PartRead(100)) + "% of the report read (" +
           std::to_string(progress.nBytesRead / unit.nBytes) + " of " +
           std::to_string(progress.nBytesTotal / unit.nBytes) + " " + unit.pszName + ")";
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
