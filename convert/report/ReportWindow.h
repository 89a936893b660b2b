#pragma once
// The stream reader's window over the report's bytes: the part of the file
// between the batch being found and the last byte read, behind room where a
// batch's ancestors' start tags are written so that it is parsed where it
// lies. It grows only for a batch larger than itself, once its end is known,
// to hold that batch and no more, and only as far as the memory can hold it.
// Reads end a little past where a batch is first looked for to end, so
// that each batch is found and copied out or parsed while its bytes are
// fresh in the cache, and the window moves on through its storage rather
// than parsing every batch at one place. Only the reading thread touches it.

#include "report/ReportByteSource.h"
#include "report/ReportReadResult.h"
#include "report/ReportTokenizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tarvex {

class ReportWindow {
public:
    static constexpr std::uint64_t kNoOffset = ~std::uint64_t(0);
    // Before the window: the start tags of a batch's ancestors.
    static constexpr std::size_t kAncestorRoom = 4096;

    // Reads from source (a UTF-16 report as the UTF-8 it holds) at most
    // nLargestRead bytes at a time, into nCapacity bytes to begin with; a
    // read ends about nReadAhead bytes past the bytes kept, then each doubles
    // what lies past that.
    ReportWindow(ReportByteSource& source, std::size_t nCapacity, std::size_t nLargestRead, std::size_t nReadAhead);

    // More bytes after those held, those before nKeepFrom let go first.
    // Ok with bMore false at the end of the bytes; a failure (a read, the
    // memory, a full window that was not grown, a NUL past the first four
    // bytes) is told again by every later call.
    [[nodiscard]] ReportReadResult Fill(std::uint64_t nKeepFrom, bool& bMore);
    // Whether a Fill that keeps from nKeepFrom finds the window full, with
    // nothing to let go: the batch must be measured and the window grown.
    bool FullFrom(std::uint64_t nKeepFrom) const { return m_pWindow && Full() && nKeepFrom <= m_nBase; }
    // Room for the bytes from Base() up to nEnd, one more (the byte that
    // shows a batch ends there, or the read that finds the file's end) and
    // nRoomAfter for the end tags written after a batch, when the memory can
    // hold a batch of those bytes (as much as a whole report of their size
    // needs); else the node of nNodeBytes that outgrew the window is refused.
    [[nodiscard]] ReportReadResult GrowTo(std::uint64_t nEnd, std::size_t nRoomAfter, std::uint64_t nNodeBytes);
    // A failure met reading ahead of the window, kept as a Fill keeps its own.
    ReportReadResult Fail(ReportReadResult failure);
    // A NUL met reading ahead of the window at nOffset, refused as one read.
    ReportReadResult FailAtNul(std::uint64_t nOffset);
    // Emptied and the source put back to nOffset, to be read again from there.
    [[nodiscard]] ReportReadResult Reload(std::uint64_t nOffset);
    // The failure a Fill met and kept, to be forgotten when reading again
    // from an earlier place would meet it again in its turn.
    void ForgetFailure();

    const char* At(std::uint64_t nOffset) const { return m_pWindow + (nOffset - m_nBase); }
    char* At(std::uint64_t nOffset) { return m_pWindow + (nOffset - m_nBase); }
    std::uint64_t Base() const { return m_nBase; }
    std::uint64_t End() const { return m_nBase + m_nLength; }
    std::size_t Capacity() const { return m_nCapacity; }
    // The bytes held fill the window: only a larger one holds more.
    bool Full() const { return m_nLength == m_nCapacity; }
    // The source has no more bytes after End().
    bool AtEnd() const { return m_bEnd; }
    // Ok, or the failure a Fill or a Reload met.
    const ReportReadResult& Failure() const { return m_failure; }
    // The bytes held, for the tokenizer.
    ScanBytes Bytes() const { return ScanBytes{m_pWindow, m_nBase, m_nLength, m_bEnd}; }
    // Where the first NUL of the bytes read lies, or kNoOffset.
    std::uint64_t FirstNul() const { return m_nFirstNul; }
    void ForgetFirstNul() { m_nFirstNul = kNoOffset; }

    // Room for nPrefix bytes before the byte at nStart and for nSuffix after
    // the bytes up to nEnd, where they lie: a batch's ancestors' tags.
    bool HasRoomAround(std::uint64_t nStart, std::size_t nPrefix, std::uint64_t nEnd, std::size_t nSuffix) const {
        const std::size_t nBefore = static_cast<std::size_t>(m_pWindow - Front());
        return nPrefix <= kAncestorRoom + nBefore + (nStart - m_nBase) &&
               nBefore + (nEnd - m_nBase) + nSuffix <= m_nCapacity;
    }

    Utf16TranscodingSource& Source() { return m_source; }

private:
    static constexpr std::uint64_t kEncodingBytes = 4;

    // The storage's bytes past the room for the ancestors' tags, and those
    // after the window in them.
    char* Front() const { return m_pStorage.get() + kAncestorRoom; }
    std::size_t RoomAfter() const { return m_nCapacity - static_cast<std::size_t>(m_pWindow - Front()) - m_nLength; }
    std::size_t WantedRead(std::uint64_t nKeptFrom) const;
    ReportReadResult Allocate();
    ReportReadResult StopAtNul();

    Utf16TranscodingSource m_source;
    const std::size_t m_nLargestRead;
    const std::size_t m_nReadAhead;
    std::unique_ptr<char[]> m_pStorage;  // kAncestorRoom, then m_nCapacity bytes that hold the window
    char* m_pWindow = nullptr;           // the first byte held, in the storage
    std::size_t m_nCapacity;
    std::uint64_t m_nBase = 0;  // file offset of the window's first byte
    std::size_t m_nLength = 0;  // bytes held
    bool m_bEnd = false;
    std::uint64_t m_nFirstNul = kNoOffset;
    ReportReadResult m_failure;  // Ok until a read, the memory or the size fails
};

// Whether the memory can hold a batch of nBytes parsed where it lies.
[[nodiscard]] bool MemoryHoldsBatchOf(std::uint64_t nBytes);
// A node of nNodeBytes refused as too large for the memory.
ReportReadResult ElementTooLargeFailure(std::uint64_t nNodeBytes);

// A source that fails with ENOMEM ran out of memory (a transcoding source
// does, as the system's read may): told as the reader's own memory faults
// are; any other number is a failed read.
ReportReadResult SourceFailure(int nError);

}  // namespace tarvex
