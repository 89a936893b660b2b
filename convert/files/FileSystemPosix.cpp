// The file calls of FileSystem on Linux and other POSIX systems.

#include "files/FileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex {
namespace {

// errno of a sync that the file system does not offer, which is no failure.
bool IsSyncUnsupported(int nError) { return nError == EINVAL || nError == ENOSYS || nError == ENOTSUP; }

}  // namespace

std::FILE* FileSystem::CreateUnnamed(const std::filesystem::path& folder) {
#ifdef O_TMPFILE
    // Naming the file later goes through /proc; without it, the file could
    // never be put in place.
    if (::access("/proc/self/fd", X_OK) != 0) {
        errno = ENOTSUP;
        return nullptr;
    }
    // Mode as for any new file; the umask applies.
    const int nFd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (nFd < 0) return nullptr;
    std::FILE* pFile = ::fdopen(nFd, "wb");
    if (!pFile) {
        const int nError = errno;
        ::close(nFd);
        errno = nError;
    }
    return pFile;
#else
    (void)folder;
    errno = ENOTSUP;
    return nullptr;
#endif
}

std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) { return std::fopen(path.c_str(), "wbxe"); }

void FileSystem::SetPermissions(std::FILE* pFile, std::filesystem::perms permissions) {
    ::fchmod(fileno(pFile), static_cast<mode_t>(permissions & std::filesystem::perms::all));
}

bool FileSystem::SyncToDevice(std::FILE* pFile) { return ::fsync(fileno(pFile)) == 0 || IsSyncUnsupported(errno); }

bool FileSystem::Link(std::FILE* pFile, const std::filesystem::path& path) {
    // Through /proc, since linking the descriptor itself takes a privilege.
    const std::string strSelf = "/proc/self/fd/" + std::to_string(fileno(pFile));
    return ::linkat(AT_FDCWD, strSelf.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

void FileSystem::SyncFolder(const std::filesystem::path& folder) {
    const int nFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0) return;
    ::fsync(nFd);
    ::close(nFd);
}

}  // namespace tarvex
