#pragma once
// Where the stream reader takes a report's bytes from: the file, or bytes in
// memory (the fuzzer and tests). A source that transcodes (a wide encoding
// to UTF-8) can stand in front of either.

#include "report/ReportDocument.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace tarvex {

class ReportByteSource {
public:
    virtual ~ReportByteSource() = default;
    // Up to nRoom bytes into pTo: the count, 0 at the end, -1 on a read
    // failure (errno says why).
    virtual long ReadSome(char* pTo, std::size_t nRoom) = 0;
    // To the byte at nOffset from the start: a batch parsed in place is
    // read again when the parser refuses it, and a refusal's line and
    // column are counted from the first byte.
    virtual bool Seek(std::uint64_t nOffset) = 0;
    // Checked once the reading is done: Ok, or why the bytes read can't be trusted.
    virtual ReportReadResult Finish() { return {}; }
};

// Bytes in memory, handed out at most nLargestRead at a time.
class MemoryByteSource final : public ReportByteSource {
public:
    MemoryByteSource(const char* pData, std::size_t nSize, std::size_t nLargestRead = std::size_t(-1))
        : m_pData(pData), m_nSize(nSize), m_nLargestRead(nLargestRead ? nLargestRead : 1) {}
    long ReadSome(char* pTo, std::size_t nRoom) override;
    bool Seek(std::uint64_t nOffset) override {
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
    long ReadSome(char* pTo, std::size_t nRoom) override;
    bool Seek(std::uint64_t nOffset) override;
    ReportReadResult Finish() override;

private:
    struct Handle;
    std::unique_ptr<Handle> m_pHandle;
};

}  // namespace tarvex
