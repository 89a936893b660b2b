#include "report/ReportWindow.h"

#include "report/AvailableMemory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <optional>

namespace tarvex {
namespace {

// A window, its batch's copy and the batch's document: measured, under four
// times the window.
constexpr std::uint64_t kWindowNeedPerByte = 4;
// Past the read-ahead, a read takes at least this.
constexpr std::size_t kLeastRead = 4096;

}  // namespace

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
      m_nFirstCapacity(std::max<std::size_t>(nCapacity, 16)),
      m_nCapacity(m_nFirstCapacity) {}

ReportReadResult ReportWindow::Fill(std::uint64_t nKeepFrom, bool& bMore) {
    bMore = false;
    if (!m_failure || m_bEnd) return m_failure;
    if (const ReportReadResult nul = StopAtNul(); !nul) return nul;
    if (nKeepFrom > m_nBase && m_pWindow) {
        const std::size_t nDone = static_cast<std::size_t>(std::min<std::uint64_t>(nKeepFrom - m_nBase, m_nLength));
        std::memmove(m_pWindow, m_pWindow + nDone, m_nLength - nDone);
        m_nLength -= nDone;
        m_nBase += nDone;
    }
    if (!m_pWindow || Full())
        if (ReportReadResult grown = Grow(); !grown) return grown;
    char* const pTo = m_pWindow + m_nLength;
    const long nRead = m_source.ReadSome(pTo, ReadSize(nKeepFrom));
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
std::size_t ReportWindow::ReadSize(std::uint64_t nKeptFrom) const {
    const std::uint64_t nTarget = std::max(nKeptFrom, m_nBase) + m_nReadAhead;
    const std::uint64_t nWanted = End() < nTarget ? nTarget - End() : End() - nTarget;
    const std::uint64_t nRoom = std::min(m_nCapacity - m_nLength, m_nLargestRead);
    return static_cast<std::size_t>(std::min(nRoom, std::max<std::uint64_t>(nWanted, kLeastRead)));
}

// A NUL refuses the report wherever it stands, so nothing after it is read:
// a long run of them would otherwise be read, and the window grown for it,
// before the refusal. The first bytes are read whole all the same, since they
// name a wide encoding even where they hold a NUL.
ReportReadResult ReportWindow::StopAtNul() {
    if (m_nFirstNul == kNoOffset || End() < kEncodingBytes) return {};
    return Fail(MakeReportReadFailure(ReportReadStatus::ContainsNul));
}

// One node larger than the window gets a window of its size, if the memory
// can hold it; otherwise it is refused before it is read whole. The first
// window is small enough to need no asking.
ReportReadResult ReportWindow::Grow() {
    const std::size_t nCapacity = m_pWindow ? m_nCapacity * 2 : m_nCapacity;
    const std::optional<std::uint64_t> available = m_pWindow ? AvailableMemoryBytes() : std::optional<std::uint64_t>();
    if (nCapacity < m_nCapacity || (available && std::uint64_t(nCapacity) > *available / kWindowNeedPerByte)) {
        ReportReadResult tooLarge = MakeReportReadFailure(ReportReadStatus::ElementTooLarge);
        tooLarge.nMegabytes = std::max<std::size_t>(1, m_nCapacity / 1000000);
        return Fail(tooLarge);
    }
    std::unique_ptr<char[]> pGrown(new (std::nothrow) char[kAncestorRoom + nCapacity]);
    if (!pGrown) return Fail(MakeReportReadFailure(ReportReadStatus::OutOfMemory));
    if (m_nLength) std::memcpy(pGrown.get() + kAncestorRoom, m_pWindow, m_nLength);
    m_pStorage = std::move(pGrown);
    m_nStorageBytes = kAncestorRoom + nCapacity;
    m_pWindow = m_pStorage.get() + kAncestorRoom;
    m_nCapacity = nCapacity;
    return {};
}

ReportReadResult ReportWindow::Fail(ReportReadResult failure) {
    m_failure = failure;
    return failure;
}

ReportReadResult ReportWindow::Reload(std::uint64_t nOffset) {
    if (!m_source.Seek(nOffset)) return Fail(SourceFailure(errno));
    m_nBase = nOffset;
    m_nLength = 0;
    m_bEnd = false;
    return {};
}

void ReportWindow::ForgetFailure() { m_failure = {}; }

bool ReportWindow::HandOver(std::uint64_t nEnd, std::unique_ptr<char[]>& pStorage, std::size_t& nStorageBytes) {
    if (!m_pWindow || m_nCapacity != m_nFirstCapacity) return false;
    const std::size_t nNeeded = kAncestorRoom + m_nCapacity;
    if (!pStorage || nStorageBytes < nNeeded) {
        std::unique_ptr<char[]> pNew(new (std::nothrow) char[nNeeded]);
        if (!pNew) return false;
        pStorage = std::move(pNew);
        nStorageBytes = nNeeded;
    }
    const std::size_t nDone = static_cast<std::size_t>(nEnd - m_nBase);
    if (m_nLength > nDone) std::memcpy(pStorage.get() + kAncestorRoom, m_pWindow + nDone, m_nLength - nDone);
    std::swap(m_pStorage, pStorage);
    std::swap(m_nStorageBytes, nStorageBytes);
    m_pWindow = m_pStorage.get() + kAncestorRoom;
    m_nBase = nEnd;
    m_nLength -= nDone;
    return true;
}

}  // namespace tarvex
