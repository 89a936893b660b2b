#pragma once
// The stream reader's window over the report's bytes: the part of the file
// between the batch being found and the last byte read, behind room where a
// batch's ancestors' start tags are written so that it is parsed where it
// lies. It grows only for a node larger than itself, and only as far as the
// memory can hold it. Only the reading thread touches it.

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
    // nLargestRead bytes at a time, into nCapacity bytes to begin with.
    ReportWindow(ReportByteSource& source, std::size_t nCapacity, std::size_t nLargestRead);

    // More bytes after those held, those before nKeepFrom let go first.
    // Ok with bMore false at the end of the bytes; a failure (a read, the
    // memory, a node too large for it, a NUL past the first four bytes) is
    // told again by every later call.
    ReportReadResult Fill(std::uint64_t nKeepFrom, bool& bMore);
    // Emptied and the source put back to nOffset, to be read again from there.
    ReportReadResult Reload(std::uint64_t nOffset);
    // The failure a Fill met and kept, to be forgotten when reading again
    // from an earlier place would meet it again in its turn.
    void ForgetFailure();

    const char* At(std::uint64_t nOffset) const { return m_pWindow + (nOffset - m_nBase); }
    char* At(std::uint64_t nOffset) { return m_pWindow + (nOffset - m_nBase); }
    std::uint64_t Base() const { return m_nBase; }
    std::uint64_t End() const { return m_nBase + m_nLength; }
    std::size_t Capacity() const { return m_nCapacity; }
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

    Utf16TranscodingSource& Source() { return m_source; }

private:
    static constexpr std::uint64_t kEncodingBytes = 4;

    ReportReadResult Grow();
    ReportReadResult StopAtNul();
    ReportReadResult Fail(ReportReadResult failure);

    Utf16TranscodingSource m_source;
    const std::size_t m_nLargestRead;
    std::unique_ptr<char[]> m_pStorage;  // kAncestorRoom, then the window
    char* m_pWindow = nullptr;
    std::size_t m_nCapacity;
    std::uint64_t m_nBase = 0;  // file offset of the window's first byte
    std::size_t m_nLength = 0;  // bytes held
    bool m_bEnd = false;
    std::uint64_t m_nFirstNul = kNoOffset;
    ReportReadResult m_failure;  // Ok until a read, the memory or the size fails
};

// A source that fails with ENOMEM ran out of memory (a transcoding source
// does, as the system's read may): told as the reader's own memory faults
// are; any other number is a failed read.
ReportReadResult SourceFailure(int nError);

}  // namespace tarvex
