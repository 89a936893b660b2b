#pragma once
// Where the stream reader takes a report's bytes from: the file, or bytes in
// memory (the fuzzer and tests). A source that transcodes (a wide encoding
// to UTF-8) can stand in front of either.

#include "report/ReportReadResult.h"
#include "text/Utf16.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace tarvex {

class ReportByteSource {
public:
    virtual ~ReportByteSource() = default;
    // Up to nRoom bytes into pTo: the count, 0 at the end, -1 on a read
    // failure (errno says why; ENOMEM when the memory ran out).
    [[nodiscard]] virtual long ReadSome(char* pTo, std::size_t nRoom) = 0;
    // To the byte at nOffset from the start: a batch parsed in place is
    // read again when the parser refuses it, and a refusal's line and
    // column are counted from the first byte.
    [[nodiscard]] virtual bool Seek(std::uint64_t nOffset) = 0;
    // Checked once the reading is done: Ok, or why the bytes read can't be trusted.
    virtual ReportReadResult Finish() { return {}; }
};

// Bytes in memory, handed out at most nLargestRead at a time.
class MemoryByteSource final : public ReportByteSource {
public:
    MemoryByteSource(const char* pData, std::size_t nSize, std::size_t nLargestRead = std::size_t(-1))
        : m_pData(pData), m_nSize(nSize), m_nLargestRead(nLargestRead ? nLargestRead : 1) {}
    [[nodiscard]] long ReadSome(char* pTo, std::size_t nRoom) override;
    [[nodiscard]] bool Seek(std::uint64_t nOffset) override {
        if (nOffset > m_nSize) return false;
        m_nOffset = static_cast<std::size_t>(nOffset);
        return true;
    }

private:
    const char* m_pData;
    std::size_t m_nSize;
    std::size_t m_nLargestRead;
    std::size_t m_nOffset = 0;
};

// The report file: no folder, device or pipe, and no change while it is
// read (its identity, size and times are the same at the end).
class ReportFileSource final : public ReportByteSource {
public:
    ReportFileSource();
    ~ReportFileSource() override;
    ReportFileSource(const ReportFileSource&) = delete;
    ReportFileSource& operator=(const ReportFileSource&) = delete;

    // Ok, or why the file can't be read (not there, not a file, closed to us).
    ReportReadResult Open(const std::filesystem::path& path);
    // The size the file had when it was opened.
    std::uint64_t Size() const;
    [[nodiscard]] long ReadSome(char* pTo, std::size_t nRoom) override;
    [[nodiscard]] bool Seek(std::uint64_t nOffset) override;
    ReportReadResult Finish() override;

private:
    struct Handle;
    std::unique_ptr<Handle> m_pHandle;
};

#ifndef _WIN32
// fstat, as the report file is checked with at its opening and at its end;
// reached only through here, so a test can make it fail.
using ReportFileStatusCall = int (*)(int nFd, struct stat* pInfo);
ReportFileStatusCall& ReportFileStatus();
#endif

// Stands in front of another source: a UTF-16 report (DetectUtf16 on its
// first bytes) is handed out as the UTF-8 it holds, without its mark, and
// offsets count those bytes; any other report passes through as it is. A
// broken UTF-16 sequence ends the bytes handed out; Finish reads the rest and
// refuses the report with InvalidUtf16, unless the source's own check fails.
class Utf16TranscodingSource final : public ReportByteSource {
public:
    explicit Utf16TranscodingSource(ReportByteSource& inner) : m_inner(inner) {}
    [[nodiscard]] long ReadSome(char* pTo, std::size_t nRoom) override;
    // A UTF-16 report is transcoded again from its start up to nOffset.
    [[nodiscard]] bool Seek(std::uint64_t nOffset) override;
    ReportReadResult Finish() override;
    // Known from the first read on: the bytes are UTF-8 made from UTF-16.
    bool FromUtf16() const { return m_start.has_value(); }

private:
    [[nodiscard]] bool Start();
    [[nodiscard]] long TranscodePiece();
    // ReadSome and Seek, which may throw std::bad_alloc.
    [[nodiscard]] long Transcoded(char* pTo, std::size_t nRoom);
    [[nodiscard]] bool SeekTranscoded(std::uint64_t nOffset);

    ReportByteSource& m_inner;
    bool m_bStarted = false;
    std::optional<Utf16Start> m_start;
    std::optional<Utf16ToUtf8> m_transcoder;
    std::unique_ptr<char[]> m_pPiece;  // a piece of the report as read
    std::string m_strPending;          // bytes to hand out before the next read
    std::size_t m_nPendingAt = 0;
    std::uint64_t m_nOutput = 0;    // UTF-8 bytes handed out
    std::uint64_t m_nProduced = 0;  // UTF-8 bytes transcoded, some perhaps still pending
    std::uint64_t m_nInput = 0;     // bytes of the report read, its mark included
    // Where a piece began: its place in the report, in the UTF-8, and the
    // transcoder's state there.
    struct Checkpoint {
        std::uint64_t nInput;
        std::uint64_t nProduced;
        Utf16ToUtf8 transcoder;
    };
    std::vector<Checkpoint> m_checkpoints;
    bool m_bInputEnded = false;
    bool m_bInvalid = false;
    std::uint64_t m_nFaultOffset = 0;  // in the report's bytes
};

}  // namespace tarvex
