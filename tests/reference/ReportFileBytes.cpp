#include "reference/ReportFileBytes.h"

#include "reference/LoadMemoryGuard.h"
#include "report/ReportByteSource.h"
#include "text/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#ifndef _WIN32
#include <sys/mman.h>
#endif

namespace tarvex {

// Room for a report's bytes, or null. Large buffers ask for huge pages: a
// report is read and parsed in one sweep, and 4 KB pages would cost a fault
// and a TLB miss every few lines.
Bytes AllocateBytes(std::size_t nSize) {
#ifdef MADV_HUGEPAGE
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    if (nSize >= 4 * kHugePage) {
        void* pBytes = nullptr;
        if (posix_memalign(&pBytes, kHugePage, nSize) != 0) return nullptr;
        madvise(pBytes, nSize, MADV_HUGEPAGE);  // a hint; without it the pages are only smaller
        return Bytes(static_cast<char*>(pBytes));
    }
#endif
    return Bytes(static_cast<char*>(std::malloc(nSize ? nSize : 1)));
}

namespace {

// Reads are made in pieces of this size, each checked for NUL bytes at once.
constexpr std::size_t kReadPiece = std::size_t(1) << 20;

FileBytes Failure(ReportReadResult result) {
    FileBytes bytes;
    bytes.result = result;
    return bytes;
}

FileBytes Failure(ReportReadStatus status) { return Failure(MakeReportReadFailure(status)); }

FileBytes SystemFailure(ReportReadStatus status, int nError) {
    ReportReadResult result = MakeReportReadFailure(status);
    result.nSystemError = nError;
    return Failure(result);
}

// Reads from an open descriptor or stream until its end, or until the piece
// that holds the first NUL byte: such a file is refused whatever follows.
// The size known beforehand is only a hint; the buffer grows as needed.
template <typename ReadFn>
FileBytes ReadAll(std::size_t nSizeHint, ReadFn readSome, const std::function<void()>& afterEachPiece) {
    FileBytes bytes;
    std::size_t nCapacity = nSizeHint + 1;  // one spare byte shows the end was reached
    bool bUtf16 = false;
    try {
        bytes.pData = AllocateBytes(nCapacity);
        if (!bytes.pData) throw std::bad_alloc();
        while (bytes.nFirstNul == std::string::npos) {
            if (bytes.nSize == nCapacity) {
                const std::size_t nNewCapacity = nCapacity + nCapacity / 2 + 4096;
                Bytes pGrown = AllocateBytes(nNewCapacity);
                if (!pGrown) throw std::bad_alloc();
                std::memcpy(pGrown.get(), bytes.pData.get(), bytes.nSize);
                bytes.pData = std::move(pGrown);
                nCapacity = nNewCapacity;
            }
            char* const pPiece = bytes.pData.get() + bytes.nSize;
            long nRead = readSome(pPiece, std::min(nCapacity - bytes.nSize, kReadPiece));
            if (nRead < 0) return SystemFailure(ReportReadStatus::CannotRead, errno);
            if (nRead == 0) break;
            // UTF-16 is full of NUL bytes; its NUL characters are found once it is UTF-8.
            if (bytes.nSize == 0)
                bUtf16 = DetectUtf16(std::string_view(pPiece, static_cast<std::size_t>(nRead))).has_value();
            if (const void* pNul = bUtf16 ? nullptr : std::memchr(pPiece, '\0', static_cast<std::size_t>(nRead)))
                bytes.nFirstNul = bytes.nSize + static_cast<std::size_t>(static_cast<const char*>(pNul) - pPiece);
            bytes.nSize += static_cast<std::size_t>(nRead);
            if (afterEachPiece) afterEachPiece();
        }
    } catch (const std::bad_alloc&) {
        return Failure(ReportReadStatus::OutOfMemory);
    }
    return bytes;
}

}  // namespace

FileBytes ReadFileBytes(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    ReportFileSource source;
    if (const ReportReadResult opened = source.Open(path); !opened) return Failure(opened);
    if (auto refusal = RefuseIfTooLarge(source.Size())) return Failure(*refusal);
    FileBytes bytes = ReadAll(
        static_cast<std::size_t>(source.Size()),
        [&source](char* pTo, std::size_t nRoom) { return source.ReadSome(pTo, nRoom); }, afterEachPiece);
    if (!bytes.result) return bytes;
    if (const ReportReadResult finished = source.Finish(); !finished) return Failure(finished);
    return bytes;
}

}  // namespace tarvex
