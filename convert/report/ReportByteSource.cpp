#include "report/ReportByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include "files/WindowsFiles.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex {

long MemoryByteSource::ReadSome(char* pTo, std::size_t nRoom) {
    const std::size_t nCount = std::min({nRoom, m_nLargestRead, m_nSize - m_nOffset});
    if (nCount) std::memcpy(pTo, m_pData + m_nOffset, nCount);
    m_nOffset += nCount;
    return static_cast<long>(nCount);
}

namespace {

ReportReadResult OpenFailure(int nError) {
    if (nError == ENOENT || nError == ENOTDIR)
        return MakeReportReadFailure(ReportReadStatus::NotFound, "the file does not exist");
    return MakeReportReadFailure(ReportReadStatus::Unreadable,
                                 "it cannot be opened (" + std::string(std::strerror(nError)) + ")");
}

ReportReadResult ChangedWhileRead() {
    return MakeReportReadFailure(ReportReadStatus::ChangedWhileRead, "it changed while it was being read");
}

}  // namespace

#ifndef _WIN32
struct ReportFileSource::Handle {
    int nFd = -1;
    struct stat before {};
    ~Handle() {
        if (nFd >= 0) ::close(nFd);
    }
};

namespace {

ReportReadResult NotRegular(mode_t nMode) {
    return MakeReportReadFailure(ReportReadStatus::NotRegularFile,
                                 S_ISDIR(nMode) ? "it is a folder, not a file" : "it is not a regular file");
}

// Size and modification time: a program that rewrites the file in place
// changes at least one of them.
bool SameContentStamp(const struct stat& before, const struct stat& after) {
    return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
           before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

}  // namespace

ReportReadResult ReportFileSource::Open(const std::filesystem::path& path) {
    m_pHandle.reset();
    // A folder, pipe or device is refused before it is opened: opening some of
    // them blocks or has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
    // Opened without blocking and checked again on the open descriptor, in case
    // something else was put in the file's place meanwhile.
    auto pHandle = std::make_unique<Handle>();
    pHandle->nFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (pHandle->nFd < 0) return OpenFailure(errno);
    if (::fstat(pHandle->nFd, &pHandle->before) != 0 || !S_ISREG(pHandle->before.st_mode))
        return NotRegular(pHandle->before.st_mode);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(pHandle->nFd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint: larger read-ahead
#endif
    m_pHandle = std::move(pHandle);
    return {};
}

long ReportFileSource::ReadSome(char* pTo, std::size_t nRoom) {
    if (!m_pHandle) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t nRead = ::read(m_pHandle->nFd, pTo, nRoom);
        if (nRead >= 0 || errno != EINTR) return static_cast<long>(nRead);
    }
}

bool ReportFileSource::Seek(std::uint64_t nOffset) {
    return m_pHandle && ::lseek(m_pHandle->nFd, static_cast<off_t>(nOffset), SEEK_SET) == static_cast<off_t>(nOffset);
}

ReportReadResult ReportFileSource::Finish() {
    struct stat after {};
    if (!m_pHandle || ::fstat(m_pHandle->nFd, &after) != 0 || !SameContentStamp(m_pHandle->before, after))
        return ChangedWhileRead();
    return {};
}
#else
struct ReportFileSource::Handle {
    HANDLE hFile = INVALID_HANDLE_VALUE;
    BY_HANDLE_FILE_INFORMATION before{};
    ~Handle() {
        if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
    }
};

namespace {

// Size and last write time, at the file system's full resolution: a program
// that rewrites the file in place changes at least one of them.
bool SameContentStamp(const BY_HANDLE_FILE_INFORMATION& before, const BY_HANDLE_FILE_INFORMATION& after) {
    return before.nFileSizeHigh == after.nFileSizeHigh && before.nFileSizeLow == after.nFileSizeLow &&
           before.ftLastWriteTime.dwHighDateTime == after.ftLastWriteTime.dwHighDateTime &&
           before.ftLastWriteTime.dwLowDateTime == after.ftLastWriteTime.dwLowDateTime;
}

}  // namespace

ReportReadResult ReportFileSource::Open(const std::filesystem::path& path) {
    m_pHandle.reset();
    // Wide and in the long form: any name, any length.
    const std::wstring strPath = ExtendedLengthPath(path);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (nAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return MakeReportReadFailure(ReportReadStatus::NotRegularFile, "it is a folder, not a file");
    // Others may go on reading and writing it; a change is found at the end.
    auto pHandle = std::make_unique<Handle>();
    pHandle->hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (pHandle->hFile == INVALID_HANDLE_VALUE) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (GetFileType(pHandle->hFile) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(pHandle->hFile, &pHandle->before) ||
        (pHandle->before.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return MakeReportReadFailure(ReportReadStatus::NotRegularFile, "it is not a regular file");
    m_pHandle = std::move(pHandle);
    return {};
}

long ReportFileSource::ReadSome(char* pTo, std::size_t nRoom) {
    DWORD nRead = 0;
    if (m_pHandle &&
        ReadFile(m_pHandle->hFile, pTo, static_cast<DWORD>(std::min<std::size_t>(nRoom, 1u << 30)), &nRead, nullptr))
        return static_cast<long>(nRead);
    errno = m_pHandle ? ErrnoFromWindowsError(GetLastError()) : EBADF;
    return -1;
}

bool ReportFileSource::Seek(std::uint64_t nOffset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(nOffset);
    return m_pHandle && SetFilePointerEx(m_pHandle->hFile, distance, nullptr, FILE_BEGIN);
}

ReportReadResult ReportFileSource::Finish() {
    BY_HANDLE_FILE_INFORMATION after{};
    if (!m_pHandle || !GetFileInformationByHandle(m_pHandle->hFile, &after) ||
        !SameContentStamp(m_pHandle->before, after))
        return ChangedWhileRead();
    return {};
}
#endif

ReportFileSource::ReportFileSource() = default;
ReportFileSource::~ReportFileSource() = default;

}  // namespace tarvex
