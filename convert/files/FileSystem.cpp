#include "files/FileSystem.h"

#include <cerrno>
#include <cstring>

// The calls that differ between systems are in FileSystemPosix.cpp and
// FileSystemWindows.cpp.

namespace tarvex {

bool FileSystem::Write(std::FILE* pFile, const char* pData, std::size_t nSize) {
    return std::fwrite(pData, 1, nSize, pFile) == nSize;
}

bool FileSystem::Close(std::FILE* pFile) { return std::fclose(pFile) == 0; }

FileSystem& RealFileSystem() {
    static FileSystem fileSystem;
    return fileSystem;
}

std::string LastSystemErrorText() { return errno != 0 ? std::strerror(errno) : "unknown error"; }

}  // namespace tarvex
