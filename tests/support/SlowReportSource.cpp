#include "SlowReportSource.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace tarvex::test {

long SlowReportSource::ReadSome(char* pTo, std::size_t nRoom) {
    std::this_thread::sleep_for(m_pause);
    const long nRead = m_file.ReadSome(pTo, std::min(nRoom, m_nPiece));
    if (m_pnHandedOut && nRead > 0) *m_pnHandedOut += static_cast<std::uint64_t>(nRead);
    return nRead;
}

ConversionSeams SlowReports(std::size_t nPiece, std::chrono::milliseconds pause, std::uint64_t* pnHandedOut) {
    ConversionSeams seams;
    seams.readReportThrough = [=](ReportByteSource& file) -> std::unique_ptr<ReportByteSource> {
        return std::make_unique<SlowReportSource>(file, nPiece, pause, pnHandedOut);
    };
    return seams;
}

}  // namespace tarvex::test
