/*
 * Carries out the portable file calls with the C library and std::filesystem. A failed call
 * returns false, and Rename also records its reason in errno, where LastSystemErrorText looks for
 * it.
 */
#include "FileSystem.h"

#include <cerrno>
#include <cstring>
#include <system_error>

// The calls that differ between systems are in FileSystemPosix.cpp and
// FileSystemWindows.cpp.

namespace tarvex {

bool FileSystem::Write(std::FILE* pFile, const char* pData, std::size_t nSize) {
    return std::fwrite(pData, 1, nSize, pFile) == nSize;
}

bool FileSystem::Close(std::FILE* pFile) { return std::fclose(pFile) == 0; }

bool FileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    // error may hold a Win32 number; the portable condition gives the errno value that strerror
    // expects.
    if (error) errno = error.default_error_condition().value();
    return !error;
}

bool FileSystem::Remove(const std::filesystem::path& path) {
    std::error_code error;
    // A missing file gives false too, although error stays clear.
    return std::filesystem::remove(path, error) && !error;
}

FileSystem& RealFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

std::string LastSystemErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace tarvex
