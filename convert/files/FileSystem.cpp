#include "files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include "files/WindowsFiles.h"

#include <windows.h>
#endif

// The calls that differ between systems are in FileSystemPosix.cpp and
// FileSystemWindows.cpp.

namespace tarvex {

bool FileSystem::Write(std::FILE* pFile, const char* pData, std::size_t nSize) {
    return std::fwrite(pData, 1, nSize, pFile) == nSize;
}

bool FileSystem::Sync(std::FILE* pFile) {
    if (std::fflush(pFile) != 0) return false;
    if (std::ferror(pFile)) {
        errno = EIO;  // an earlier write failed; its own error was reported then
        return false;
    }
    return SyncToDevice(pFile);
}

bool FileSystem::Close(std::FILE* pFile) { return std::fclose(pFile) == 0; }

bool FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // The file takes its place seen: a temporary name was hidden by its attribute.
    if (IsHiddenName(from) && !IsHiddenName(to)) {
        const DWORD nAttributes = GetFileAttributesW(ExtendedLengthPath(from).c_str());
        if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_HIDDEN))
            SetFileAttributesW(ExtendedLengthPath(from).c_str(), nAttributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
    }
    // The long form: the wide calls take a path of any length whole only so.
    if (MoveFileExW(ExtendedLengthPath(from).c_str(), ExtendedLengthPath(to).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = ErrnoFromWindowsError(GetLastError());
    return false;
#else
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error) errno = error.default_error_condition().value();
    return !error;
#endif
}

bool FileSystem::Remove(const std::filesystem::path& path) {
#ifdef _WIN32
    if (DeleteFileW(ExtendedLengthPath(path).c_str())) return true;
    errno = ErrnoFromWindowsError(GetLastError());
    return false;
#else
    std::error_code error;
    return std::filesystem::remove(path, error) && !error;
#endif
}

FileSystem& RealFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

std::string LastSystemErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace tarvex
