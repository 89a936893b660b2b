#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvex {

std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) {
#ifdef _WIN32
    return _wfopen(path.c_str(), L"wbx");
#else
    return std::fopen(path.c_str(), "wbx");
#endif
}

bool FileSystem::Write(std::FILE* pFile, const char* pData, std::size_t nSize) {
    return std::fwrite(pData, 1, nSize, pFile) == nSize;
}

void FileSystem::StartWriteBack(std::FILE* pFile) {
#ifdef __linux__
    if (std::fflush(pFile) == 0) sync_file_range(fileno(pFile), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)pFile;
#endif
}

bool FileSystem::Close(std::FILE* pFile) {
    bool bOk = std::fflush(pFile) == 0 && !std::ferror(pFile);
#ifdef _WIN32
    bOk = bOk && _commit(_fileno(pFile)) == 0;
#else
    // The data must be on the device before the file is renamed into place;
    // a file system that cannot sync at all is no write failure.
#if defined(__APPLE__)
    const int nSynced = bOk ? fsync(fileno(pFile)) : 0;
#else
    const int nSynced = bOk ? fdatasync(fileno(pFile)) : 0;
#endif
    bOk = bOk && (nSynced == 0 || errno == EINVAL || errno == ENOSYS || errno == ENOTSUP);
#endif
    const int nSavedErrno = errno;
    const bool bClosed = std::fclose(pFile) == 0;
    if (!bOk) errno = nSavedErrno;
    return bOk && bClosed;
}

bool FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) errno = error.default_error_condition().value();
    return !error;
}

bool FileSystem::Remove(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
}

FileSystem& RealFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

std::string LastSystemErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace tarvex
