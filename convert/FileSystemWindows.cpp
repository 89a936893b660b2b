// The file calls of FileSystem on Windows.

#include "FileSystem.h"

#include <cerrno>

#include <io.h>

namespace tarvex {

std::FILE* FileSystem::CreateUnnamed(const std::filesystem::path&) {
    errno = ENOSYS;
    return nullptr;
}

std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) { return _wfopen(path.c_str(), L"wbx"); }

// A file's permissions on Windows are its folder's; nothing to carry over.
void FileSystem::SetPermissions(std::FILE*, std::filesystem::perms) {}

bool FileSystem::Sync(std::FILE* pFile) {
    if (std::fflush(pFile) != 0) return false;
    if (std::ferror(pFile)) {
        errno = EIO;  // an earlier write failed; its own error was reported then
        return false;
    }
    return _commit(_fileno(pFile)) == 0;
}

bool FileSystem::Link(std::FILE*, const std::filesystem::path&) {
    errno = ENOSYS;
    return false;
}

void FileSystem::SyncFolder(const std::filesystem::path&) {}

}  // namespace tarvex
