#include "report/ReportWindow.h"

#include "report/AvailableMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

namespace tarvex {
namespace {

// A batch parsed where it lies takes the window and the batch's document:
// what a whole report of its bytes takes loaded, counted as 2.6 times them
// as a report is (measured: a 40 MB pair of objects peaks at 110 MB either
// way), so that no node is refused that would load as a report of its own.
constexpr std::uint64_t kNeedTenthsPerByte = 26;
constexpr std::uint64_t kMegabyte = 1000000;
// Past the read-ahead, a read takes at least this.
constexpr std::size_t kLeastRead = 4096;

}  // namespace

bool MemoryHoldsBatchOf(std::uint64_t nBytes) {
    constexpr std::uint64_t kLargestCounted = std::numeric_limits<std::uint64_t>::max() / kNeedTenthsPerByte;
    if (nBytes > kLargestCounted || nBytes > std::numeric_limits<std::size_t>::max() / 2) return false;
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    return !available || nBytes * kNeedTenthsPerByte / 10 <= *available;
}

ReportReadResult ElementTooLargeFailure(std::uint64_t nNodeBytes) {
    ReportReadResult tooLarge = MakeReportReadFailure(ReportReadStatus::ElementTooLarge);
    // Whole megabytes below its size, so that "more than" holds.
    tooLarge.nMegabytes = std::max<std::uint64_t>(1, (std::max<std::uint64_t>(nNodeBytes, 1) - 1) / kMegabyte);
    return tooLarge;
}

ReportReadResult SourceFailure(int nError) {
    if (nError == ENOMEM) return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
    ReportReadResult failure = MakeReportReadFailure(ReportReadStatus::CannotRead);
    failure.nSystemError = nError;
    return failure;
}

ReportWindow::ReportWindow(ReportByteSource& source, std::size_t nCapacity, std::size_t nLargestRead,
                           std::size_t nReadAhead)
    : m_source(source),
      m_nLargestRead(nLargestRead),
      m_nReadAhead(nReadAhead),
      m_nCapacity(std::max<std::size_t>(nCapacity, 16)) {}

ReportReadResult ReportWindow::Fill(std::uint64_t nKeepFrom, bool& bMore) {
    bMore = false;
    if (!m_failure || m_bEnd) return m_failure;
    if (const ReportReadResult nul = StopAtNul(); !nul) return nul;
    if (m_pWindow) {
        if (nKeepFrom > m_nBase) {
            const std::size_t nDone = static_cast<std::size_t>(std::min<std::uint64_t>(nKeepFrom - m_nBase, m_nLength));
            m_pWindow += nDone;
            m_nLength -= nDone;
            m_nBase += nDone;
        }
        // The bytes kept go back to the front only when the read would not
        // fit behind them: the window moves on through its storage, since
        // batches parsed one after another at one place parse slower.
        if (RoomAfter() < std::min(WantedRead(nKeepFrom), m_nCapacity - m_nLength) && m_pWindow != Front()) {
            std::memmove(Front(), m_pWindow, m_nLength);
            m_pWindow = Front();
        }
    }
    if (!m_pWindow)
        if (const ReportReadResult allocated = Allocate(); !allocated) return allocated;
    // Grown only by GrowTo, for a batch whose end is known.
    if (Full()) return Fail(ElementTooLargeFailure(m_nCapacity));
    char* const pTo = m_pWindow + m_nLength;
    const long nRead = m_source.ReadSome(pTo, std::min(WantedRead(nKeepFrom), RoomAfter()));
    if (nRead < 0) return Fail(SourceFailure(errno));
    if (nRead == 0) {
        m_bEnd = true;
        return {};
    }
    if (m_nFirstNul == kNoOffset)
        if (const void* pNul = std::memchr(pTo, '\0', static_cast<std::size_t>(nRead)))
            m_nFirstNul = End() + static_cast<std::uint64_t>(static_cast<const char*>(pNul) - pTo);
    m_nLength += static_cast<std::size_t>(nRead);
    bMore = true;
    return StopAtNul();
}

// Up to the read-ahead past the bytes kept, then as much again as lies past
// it, so that a batch that runs long still takes few reads.
std::size_t ReportWindow::WantedRead(std::uint64_t nKeptFrom) const {
    const std::uint64_t nTarget = std::max(nKeptFrom, m_nBase) + m_nReadAhead;
    const std::uint64_t nWanted = End() < nTarget ? nTarget - End() : End() - nTarget;
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(m_nLargestRead, std::max<std::uint64_t>(nWanted, kLeastRead)));
}

// A NUL refuses the report wherever it stands, so nothing after it is read:
// a long run of them would otherwise be read, and the window grown for it,
// before the refusal. The first bytes are read whole all the same, since they
// name a wide encoding even where they hold a NUL.
ReportReadResult ReportWindow::StopAtNul() {
    if (m_nFirstNul == kNoOffset || End() < kEncodingBytes) return {};
    return Fail(MakeReportReadFailure(ReportReadStatus::ContainsNul));
}

// The first window is small enough to need no asking.
ReportReadResult ReportWindow::Allocate() {
    m_pStorage.reset(new (std::nothrow) char[kAncestorRoom + m_nCapacity]);
    if (!m_pStorage) return Fail(MakeReportReadFailure(ReportReadStatus::OutOfMemory));
    m_pWindow = Front();
    return {};
}

ReportReadResult ReportWindow::GrowTo(std::uint64_t nEnd, std::size_t nRoomAfter, std::uint64_t nNodeBytes) {
    const std::uint64_t nBatch = std::max<std::uint64_t>(nEnd > m_nBase ? nEnd - m_nBase : 0, m_nLength);
    if (nBatch + 1 + nRoomAfter <= m_nCapacity) return {};
    if (!MemoryHoldsBatchOf(nBatch)) return Fail(ElementTooLargeFailure(nNodeBytes));
    const std::size_t nCapacity = static_cast<std::size_t>(nBatch) + 1 + nRoomAfter;
    std::unique_ptr<char[]> pGrown(new (std::nothrow) char[kAncestorRoom + nCapacity]);
    if (!pGrown) return Fail(MakeReportReadFailure(ReportReadStatus::OutOfMemory));
    if (m_nLength) std::memcpy(pGrown.get() + kAncestorRoom, m_pWindow, m_nLength);
    m_pStorage = std::move(pGrown);
    m_pWindow = Front();
    m_nCapacity = nCapacity;
    return {};
}

ReportReadResult ReportWindow::FailAtNul(std::uint64_t nOffset) {
    if (m_nFirstNul == kNoOffset) m_nFirstNul = nOffset;
    return Fail(MakeReportReadFailure(ReportReadStatus::ContainsNul));
}

ReportReadResult ReportWindow::Fail(ReportReadResult failure) {
    m_failure = failure;
    return failure;
}

ReportReadResult ReportWindow::Reload(std::uint64_t nOffset) {
    if (!m_source.Seek(nOffset)) return Fail(SourceFailure(errno));
    if (m_pWindow) m_pWindow = Front();
    m_nBase = nOffset;
    m_nLength = 0;
    m_bEnd = false;
    return {};
}

void ReportWindow::ForgetFailure() { m_failure = {}; }

}  // namespace tarvex
