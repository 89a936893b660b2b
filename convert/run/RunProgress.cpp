#include "run/RunProgress.h"

#include <algorithm>
#include <cerrno>

namespace tarvex {

RunProgress::RunProgress(IConversionPlatform& platform)
    : m_platform(platform), m_start(Clock::now()), m_lastTold(m_start) {}

void RunProgress::Restart() { m_start = m_lastTold = Clock::now(); }

bool RunProgress::Tell(std::uint64_t nBytesRead) {
    m_progress.nBytesRead = nBytesRead;
    if (m_bStopAsked) return false;
    const Clock::time_point now = Clock::now();
    if (now - m_lastTold < kProgressInterval) return true;
    m_lastTold = now;
    m_progress.working = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_start);
    m_bStopAsked = m_platform.ReportProgress(m_progress) == ProgressAnswer::Stop;
    return !m_bStopAsked;
}

long MeteredReportSource::ReadSome(char* pTo, std::size_t nRoom) {
    if (m_progress.StopAsked()) {
        errno = ECANCELED;
        return -1;
    }
    const long nRead = m_inner.ReadSome(pTo, nRoom);
    if (nRead > 0) m_nOffset += static_cast<std::uint64_t>(nRead);
    // A batch read again, or the lines counted for a refusal, read nothing new.
    m_nFurthest = std::max(m_nFurthest, m_nOffset);
    if (!m_progress.Tell(m_nFurthest)) {
        errno = ECANCELED;
        return -1;
    }
    return nRead;
}

bool MeteredReportSource::Seek(std::uint64_t nOffset) {
    if (m_progress.StopAsked() || !m_inner.Seek(nOffset)) return false;
    m_nOffset = nOffset;
    return true;
}

}  // namespace tarvex
