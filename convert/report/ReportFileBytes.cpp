#include "report/ReportFileBytes.h"

#include "report/LoadMemoryGuard.h"
#include "report/Utf16.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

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

// A file that would not open: not there, or there and closed to this program.
FileBytes OpenFailure(int nError) {
    if (nError == ENOENT || nError == ENOTDIR) return Failure(ReportReadStatus::NotFound);
    return SystemFailure(ReportReadStatus::CannotOpen, nError);
}

FileBytes ChangedWhileRead() { return Failure(ReportReadStatus::ChangedWhileRead); }

#ifndef _WIN32
FileBytes NotRegular(mode_t nMode) {
    return Failure(S_ISDIR(nMode) ? ReportReadStatus::IsFolder : ReportReadStatus::NotRegularFile);
}

// The same file with the same content: its identity, size, modification time
// and change time. A writer can put the modification time back; the change
// time it can't set, and any write, such a reset, or the file's replacement
// by another under its name moves it.
bool SameContentStamp(const struct stat& before, const struct stat& after) {
    const auto same = [](const struct timespec& first, const struct timespec& second) {
        return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
    };
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino && before.st_size == after.st_size &&
           same(before.st_mtim, after.st_mtim) && same(before.st_ctim, after.st_ctim);
}

}  // namespace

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
    if (auto refusal = RefuseIfTooLarge(static_cast<std::uint64_t>(info.st_size))) return Failure(*refusal);
    FileBytes bytes = ReadAll(
        static_cast<std::size_t>(info.st_size),
        [nFd](char* pTo, std::size_t nRoom) -> long {
            for (;;) {
                const ssize_t nRead = ::read(nFd, pTo, nRoom);
                if (nRead >= 0 || errno != EINTR) return static_cast<long>(nRead);
            }
        },
        afterEachPiece);
    if (!bytes.result) return bytes;
    struct stat after {};
    if (::fstat(nFd, &after) != 0 || !SameContentStamp(info, after)) return ChangedWhileRead();
    return bytes;
}
#else
// The same file with the same content: its volume and file ID, size, last
// write time and change time, at the file system's full resolution. A writer
// can put the last write time back; the change time moves all the same.
struct ContentStamp {
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER changeTime{};
};

bool ReadContentStamp(HANDLE hFile, ContentStamp& stamp) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(hFile, &stamp.info) ||
        !GetFileInformationByHandleEx(hFile, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.changeTime = basic.ChangeTime;
    return true;
}

bool SameContentStamp(const ContentStamp& before, const ContentStamp& after) {
    const BY_HANDLE_FILE_INFORMATION& first = before.info;
    const BY_HANDLE_FILE_INFORMATION& second = after.info;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow && first.nFileSizeHigh == second.nFileSizeHigh &&
           first.nFileSizeLow == second.nFileSizeLow &&
           first.ftLastWriteTime.dwHighDateTime == second.ftLastWriteTime.dwHighDateTime &&
           first.ftLastWriteTime.dwLowDateTime == second.ftLastWriteTime.dwLowDateTime &&
           before.changeTime.QuadPart == after.changeTime.QuadPart;
}

}  // namespace

FileBytes ReadFileBytes(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    // Wide and in the long form: any name, any length.
    const std::wstring strPath = ExtendedLengthPath(path);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (nAttributes & FILE_ATTRIBUTE_DIRECTORY) return Failure(ReportReadStatus::IsFolder);
    // Others may go on reading and writing it; a change is found below.
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    struct Closer {
        HANDLE hFile;
        ~Closer() { CloseHandle(hFile); }
    } closer{hFile};
    ContentStamp before;
    if (GetFileType(hFile) != FILE_TYPE_DISK || !ReadContentStamp(hFile, before) ||
        (before.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return Failure(ReportReadStatus::NotRegularFile);
    const std::uint64_t nSize = (std::uint64_t(before.info.nFileSizeHigh) << 32) | before.info.nFileSizeLow;
    if (auto refusal = RefuseIfTooLarge(nSize)) return Failure(*refusal);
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
    if (!bytes.result) return bytes;
    ContentStamp after;
    if (!ReadContentStamp(hFile, after) || !SameContentStamp(before, after)) return ChangedWhileRead();
    return bytes;
}
#endif

}  // namespace tarvex
