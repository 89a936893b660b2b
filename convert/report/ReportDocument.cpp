#include "report/ReportDocument.h"

#include "report/AvailableMemory.h"
#include "run/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>

#ifdef _WIN32
#include "files/WindowsFiles.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex {
namespace {

using Bytes = std::unique_ptr<char, FreeReportBytes>;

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

struct FileBytes {
    ReportReadStatus status = ReportReadStatus::Ok;
    std::string strDetail;
    Bytes pData;
    std::size_t nSize = 0;
    std::size_t nFirstNul = std::string::npos;  // the read ends in the piece that holds it
};

// Reads are made in pieces of this size, each checked for NUL bytes at once.
constexpr std::size_t kReadPiece = std::size_t(1) << 20;

FileBytes Failure(ReportReadStatus status, std::string strDetail) {
    FileBytes bytes;
    bytes.status = status;
    bytes.strDetail = std::move(strDetail);
    return bytes;
}

std::string ErrnoText(int nError) { return std::strerror(nError); }

// Loading takes the file's bytes and the document built over them: measured,
// about 2.6 times the file's size at the peak of a conversion.
constexpr std::uint64_t kLoadNeedTenthsPerByte = 26;
constexpr std::uint64_t kGigabyte = 1000000000;

// A report the memory at hand can't hold is refused before any of it is
// read, not left to grow until the system kills the process.
std::optional<FileBytes> RefuseIfTooLarge(std::uint64_t nFileSize) {
    constexpr std::uint64_t kLargestCounted = std::numeric_limits<std::uint64_t>::max() / kLoadNeedTenthsPerByte;
    const std::uint64_t nNeeded = nFileSize > kLargestCounted ? std::numeric_limits<std::uint64_t>::max()
                                                              : nFileSize * kLoadNeedTenthsPerByte / 10;
    const bool bAddressable = nNeeded <= std::numeric_limits<std::size_t>::max();
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    if (bAddressable && (!available || nNeeded <= *available)) return std::nullopt;
    const std::uint64_t nGigabytes = std::max<std::uint64_t>(1, (nNeeded + kGigabyte - 1) / kGigabyte);
    return Failure(ReportReadStatus::TooLarge,
                   "it is too large for the memory available (needs about " + std::to_string(nGigabytes) + " GB)");
}

// Reads from an open descriptor or stream until its end, or until the piece
// that holds the first NUL byte: such a file is refused whatever follows.
// The size known beforehand is only a hint; the buffer grows as needed.
template <typename ReadFn>
FileBytes ReadAll(std::size_t nSizeHint, ReadFn readSome, const std::function<void()>& afterEachPiece) {
    FileBytes bytes;
    std::size_t nCapacity = nSizeHint + 1;  // one spare byte shows the end was reached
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
            if (nRead < 0) return Failure(ReportReadStatus::Unreadable, "it cannot be read (" + ErrnoText(errno) + ")");
            if (nRead == 0) break;
            if (const void* pNul = std::memchr(pPiece, '\0', static_cast<std::size_t>(nRead)))
                bytes.nFirstNul = bytes.nSize + static_cast<std::size_t>(static_cast<const char*>(pNul) - pPiece);
            bytes.nSize += static_cast<std::size_t>(nRead);
            if (afterEachPiece) afterEachPiece();
        }
    } catch (const std::bad_alloc&) {
        return Failure(ReportReadStatus::OutOfMemory, kReportOutOfMemory);
    }
    return bytes;
}

// A file that would not open: not there, or there and closed to this program.
FileBytes OpenFailure(int nError) {
    if (nError == ENOENT || nError == ENOTDIR) return Failure(ReportReadStatus::NotFound, "the file does not exist");
    return Failure(ReportReadStatus::Unreadable, "it cannot be opened (" + ErrnoText(nError) + ")");
}

FileBytes ChangedWhileRead() {
    return Failure(ReportReadStatus::ChangedWhileRead, "it changed while it was being read");
}

#ifndef _WIN32
FileBytes NotRegular(mode_t nMode) {
    return Failure(ReportReadStatus::NotRegularFile,
                   S_ISDIR(nMode) ? "it is a folder, not a file" : "it is not a regular file");
}

// Size and modification time: a program that rewrites the file in place
// changes at least one of them.
bool SameContentStamp(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

FileBytes ReadFileBytes(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    // A folder, pipe or device is refused before it is opened: opening some of
    // them blocks or has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
    // Opened without blocking and checked again on the open descriptor, in case
    // something else was put in the file's place meanwhile.
    const int nFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (nFd < 0) return OpenFailure(errno);
    struct Closer {
        int nFd;
        ~Closer() { ::close(nFd); }
    } closer{nFd};
    if (::fstat(nFd, &info) != 0 || !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
    if (auto refusal = RefuseIfTooLarge(static_cast<std::uint64_t>(info.st_size))) return std::move(*refusal);
    FileBytes bytes = ReadAll(
        static_cast<std::size_t>(info.st_size),
        [nFd](char* pTo, std::size_t nRoom) -> long {
            for (;;) {
                const ssize_t nRead = ::read(nFd, pTo, nRoom);
                if (nRead >= 0 || errno != EINTR) return static_cast<long>(nRead);
            }
        },
        afterEachPiece);
    if (bytes.status != ReportReadStatus::Ok) return bytes;
    struct stat after {};
    if (::fstat(nFd, &after) != 0 || !SameContentStamp(info, after)) return ChangedWhileRead();
    return bytes;
}
#else
// Size and last write time, at the file system's full resolution: a program
// that rewrites the file in place changes at least one of them.
bool SameContentStamp(const BY_HANDLE_FILE_INFORMATION& before, const BY_HANDLE_FILE_INFORMATION& after) {
    return before.nFileSizeHigh == after.nFileSizeHigh && before.nFileSizeLow == after.nFileSizeLow &&
           before.ftLastWriteTime.dwHighDateTime == after.ftLastWriteTime.dwHighDateTime &&
           before.ftLastWriteTime.dwLowDateTime == after.ftLastWriteTime.dwLowDateTime;
}

FileBytes ReadFileBytes(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    // Wide and in the long form: any name, any length.
    const std::wstring strPath = ExtendedLengthPath(path);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (nAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Failure(ReportReadStatus::NotRegularFile, "it is a folder, not a file");
    // Others may go on reading and writing it; a change is found below.
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    struct Closer {
        HANDLE hFile;
        ~Closer() { CloseHandle(hFile); }
    } closer{hFile};
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(hFile) != FILE_TYPE_DISK || !GetFileInformationByHandle(hFile, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure(ReportReadStatus::NotRegularFile, "it is not a regular file");
    const std::uint64_t nSize = (std::uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    if (auto refusal = RefuseIfTooLarge(nSize)) return std::move(*refusal);
    FileBytes bytes = ReadAll(
        static_cast<std::size_t>(nSize),
        [hFile](char* pTo, std::size_t nRoom) -> long {
            DWORD nRead = 0;
            if (ReadFile(hFile, pTo, static_cast<DWORD>(std::min<std::size_t>(nRoom, 1u << 30)), &nRead, nullptr))
                return static_cast<long>(nRead);
            errno = ErrnoFromWindowsError(GetLastError());
            return -1;
        },
        afterEachPiece);
    if (bytes.status != ReportReadStatus::Ok) return bytes;
    BY_HANDLE_FILE_INFORMATION after{};
    if (!GetFileInformationByHandle(hFile, &after) || !SameContentStamp(info, after)) return ChangedWhileRead();
    return bytes;
}
#endif

std::string LineAndColumn(const char* pData, std::size_t nSize, std::size_t nOffset) {
    if (nOffset > nSize) nOffset = nSize;
    std::size_t nLine = 1, nLineStart = 0;
    for (std::size_t i = 0; i < nOffset; ++i) {
        if (pData[i] == '\n') {
            ++nLine;
            nLineStart = i + 1;
        }
    }
    return LineAndColumnText(nLine, nOffset - nLineStart + 1);
}

// The parser's description, with the fault's position in the original bytes
// when they are at hand.
std::string NotWellFormedDetail(const std::string& strDescription, const char* pOriginal, std::size_t nSize,
                                std::size_t nOffset) {
    const std::string strWhere =
        pOriginal ? LineAndColumn(pOriginal, nSize, nOffset) : "byte " + std::to_string(nOffset + 1);
    return NotWellFormedText(strDescription, strWhere);
}

bool StartsWith(const char* pData, std::size_t nSize, const char* pszPrefix, std::size_t nPrefix) {
    // The prefix length is passed in because some prefixes hold NUL bytes, where strlen would
    // stop. The size is compared first so that memcmp can't read past a short input.
    return nSize >= nPrefix && std::memcmp(pData, pszPrefix, nPrefix) == 0;
}

}  // namespace

const char* WideEncodingName(const char* pData, std::size_t nSize) {
    // UTF-32 has to be tested before UTF-16: FF FE 00 00 also begins with FF FE, and "<" with
    // three zero bytes also begins with "<" and one.
    if (StartsWith(pData, nSize, "\x00\x00\xFE\xFF", 4) || StartsWith(pData, nSize, "\xFF\xFE\x00\x00", 4) ||
        StartsWith(pData, nSize, "\x00\x00\x00<", 4) || StartsWith(pData, nSize, "<\x00\x00\x00", 4))
        return "UTF-32";
    if (StartsWith(pData, nSize, "\xFE\xFF", 2) || StartsWith(pData, nSize, "\xFF\xFE", 2) ||
        StartsWith(pData, nSize, "\x00<", 2) || StartsWith(pData, nSize, "<\x00", 2))
        return "UTF-16";
    return nullptr;
}

namespace {

bool EqualsIgnoringCase(const char* pszText, const char* pszUpper) {
    for (; *pszText && *pszUpper; ++pszText, ++pszUpper) {
        char ch = *pszText;
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        if (ch != *pszUpper) return false;
    }
    return *pszText == *pszUpper;
}

}  // namespace

TextEncoding DeclaredEncoding(const pugi::xml_document& document, bool bHasByteOrderMark) {
    if (bHasByteOrderMark) return TextEncoding::Utf8;
    const pugi::xml_node first = document.first_child();
    if (first.type() != pugi::node_declaration) return TextEncoding::Utf8;
    const char* pszEncoding = first.attribute("encoding").value();
    if (!*pszEncoding || EqualsIgnoringCase(pszEncoding, "UTF-8") || EqualsIgnoringCase(pszEncoding, "UTF8"))
        return TextEncoding::Utf8;
    return TextEncoding::Legacy;
}

ReportReadResult WideEncodingFailure(const char* pszWide) {
    return MakeReportReadFailure(ReportReadStatus::UnsupportedEncoding, std::string("it is encoded in ") + pszWide +
                                                                            ", which this report format does not use");
}

std::string LineAndColumnText(std::size_t nLine, std::size_t nColumn) {
    return "line " + std::to_string(nLine) + ", column " + std::to_string(nColumn);
}

std::string NotWellFormedText(const std::string& strDescription, const std::string& strWhere) {
    return "it is not well-formed XML (" + strDescription + " at " + strWhere + ")";
}

std::string ContainsNulText(const std::string& strWhere) {
    return "it contains a NUL byte, which XML does not allow (" + strWhere + ")";
}

ReportReadResult MakeReportReadFailure(ReportReadStatus status, std::string strDetail) {
    ReportReadResult result;
    result.status = status;
    result.strDetail = std::move(strDetail);
    return result;
}

std::string DescribeReportReadFailure(const ReportReadResult& result) {
    return messages::kReportUnreadable.pszText + result.strDetail + ".";
}

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

ReportReadResult ReportDocument::Load(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    Clear();
    FileBytes bytes = ReadFileBytes(path, afterEachPiece);
    if (bytes.status != ReportReadStatus::Ok) return MakeReportReadFailure(bytes.status, std::move(bytes.strDetail));
    m_pBuffer = std::move(bytes.pData);
    m_nSize = bytes.nSize;
    std::size_t nErrorOffset = 0;
    ReportReadResult result = Parse(bytes.nFirstNul, nErrorOffset);
    if (result.status == ReportReadStatus::NotWellFormed) {
        // Parsing rewrote the buffer in place: read the bytes again for the
        // line and column of the fault.
        Clear();
        const FileBytes original = ReadFileBytes(path, {});
        result.strDetail = NotWellFormedDetail(result.strDetail, original.pData.get(), original.nSize, nErrorOffset);
    }
    if (!result) Clear();
    return result;
}

ReportReadResult ReportDocument::LoadBytes(const char* pData, std::size_t nSize) {
    Clear();
    m_pBuffer = AllocateBytes(nSize + 1);
    if (!m_pBuffer) return MakeReportReadFailure(ReportReadStatus::OutOfMemory, kReportOutOfMemory);
    if (nSize) std::memcpy(m_pBuffer.get(), pData, nSize);
    m_nSize = nSize;
    const void* pNul = nSize ? std::memchr(pData, '\0', nSize) : nullptr;
    const std::size_t nFirstNul =
        pNul ? static_cast<std::size_t>(static_cast<const char*>(pNul) - pData) : std::string::npos;
    std::size_t nErrorOffset = 0;
    ReportReadResult result = Parse(nFirstNul, nErrorOffset);
    if (result.status == ReportReadStatus::NotWellFormed)
        result.strDetail = NotWellFormedDetail(result.strDetail, pData, nSize, nErrorOffset);
    if (!result) Clear();
    return result;
}

void ReportDocument::Clear() {
    // The document goes first because its strings point into the buffer released next.
    m_document.reset();
    m_pBuffer.reset();
    m_nSize = 0;
    m_encoding = TextEncoding::Utf8;
}

ReportReadResult ReportDocument::Parse(std::size_t nFirstNul, std::size_t& nErrorOffset) {
    const char* pData = m_pBuffer.get();
    if (m_nSize == 0) return MakeReportReadFailure(ReportReadStatus::NoRootElement, "the file is empty");
    if (const char* pszWide = WideEncodingName(pData, m_nSize)) return WideEncodingFailure(pszWide);
    if (nFirstNul != std::string::npos)
        return MakeReportReadFailure(ReportReadStatus::ContainsNul,
                                     ContainsNulText(LineAndColumn(pData, m_nSize, nFirstNul)));
    const bool bHasByteOrderMark = StartsWith(pData, m_nSize, "\xEF\xBB\xBF", 3);
    const std::size_t nSkip = bHasByteOrderMark ? 3 : 0;
    const pugi::xml_parse_result parsed = m_document.load_buffer_inplace(m_pBuffer.get() + nSkip, m_nSize - nSkip,
                                                                         kReportParseOptions, pugi::encoding_utf8);
    switch (parsed.status) {
        case pugi::status_ok:
            m_encoding = DeclaredEncoding(m_document, bHasByteOrderMark);
            return {};
        case pugi::status_out_of_memory:
            return MakeReportReadFailure(ReportReadStatus::OutOfMemory, kReportOutOfMemory);
        case pugi::status_no_document_element:
            return MakeReportReadFailure(ReportReadStatus::NoRootElement, "it holds no root element");
        default:
            nErrorOffset = nSkip + static_cast<std::size_t>(parsed.offset);
            return MakeReportReadFailure(ReportReadStatus::NotWellFormed, parsed.description());
    }
}

}  // namespace tarvex
