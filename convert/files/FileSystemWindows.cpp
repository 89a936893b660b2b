// The file calls of FileSystem on Windows.

#include "files/FileSystem.h"
#include "files/WindowsFiles.h"

#include <cerrno>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace tarvex {

std::FILE* FileSystem::CreateUnnamed(const std::filesystem::path&) {
    errno = ENOSYS;
    return nullptr;
}

// msvcrt knows no "x" mode (Windows refuses it, wine ignores it and empties
// the file): _O_EXCL is the C runtime's own exclusive create.
std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) {
    const int nFd = _wopen(ExtendedLengthPath(path).c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                           _S_IREAD | _S_IWRITE);
    if (nFd < 0) return nullptr;
    std::FILE* pFile = _wfdopen(nFd, L"wb");
    if (!pFile) {
        const int nError = errno;
        _close(nFd);
        _wremove(ExtendedLengthPath(path).c_str());
        errno = nError;
        return nullptr;
    }
    // A leading dot hides nothing here: a temporary name is hidden by its attribute.
    if (IsHiddenName(path)) SetFileAttributesW(ExtendedLengthPath(path).c_str(), FILE_ATTRIBUTE_HIDDEN);
    return pFile;
}

// A file's permissions on Windows are its folder's; nothing to carry over.
void FileSystem::SetPermissions(std::FILE*, std::filesystem::perms) {}

bool FileSystem::SyncToDevice(std::FILE* pFile) { return _commit(_fileno(pFile)) == 0; }

bool FileSystem::Link(std::FILE*, const std::filesystem::path&) {
    errno = ENOSYS;
    return false;
}

void FileSystem::SyncFolder(const std::filesystem::path&) {}

}  // namespace tarvex
