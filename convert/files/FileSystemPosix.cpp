// The file calls of FileSystem on Linux and other POSIX systems.

#include "files/FileSystem.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvex {
namespace {

// errno of a sync that the file system does not offer, which is no failure.
bool IsSyncUnsupported(int nError) { return nError == EINVAL || nError == ENOSYS || nError == ENOTSUP; }

// A file a run writes carries a lock on its open file for as long as the run
// has it open, so that a later run can tell it from one a killed run left.
// False only when another holds the lock; a file system without locks lets
// the file be written unlocked.
[[nodiscard]] bool LockWhileWriting(int nFd) { return ::flock(nFd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK; }

bool SameFile(const struct stat& first, const struct stat& second) {
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

int SyncDescriptor(int nFd) { return ::fsync(nFd); }

}  // namespace

DeviceSyncCalls& SystemDeviceSyncCalls() {
    static DeviceSyncCalls calls{SyncDescriptor, SyncDescriptor};
    return calls;
}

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
    // Held from the start: the file may get a temporary name before it is put
    // in place. Nobody else can hold a file this new; if the lock is taken
    // all the same, the file is not made.
    std::FILE* pFile = LockWhileWriting(nFd) ? ::fdopen(nFd, "wb") : nullptr;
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

std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) {
    std::FILE* pFile = std::fopen(path.c_str(), "wbxe");
    if (!pFile) return nullptr;
    // A later run that took the file for a left one between its creation and
    // the lock holds the lock or has removed the name: the name counts as
    // taken, and another is tried.
    struct stat opened {
    }, named{};
    if (!LockWhileWriting(fileno(pFile)) || ::fstat(fileno(pFile), &opened) != 0 ||
        ::lstat(path.c_str(), &named) != 0 || !SameFile(opened, named)) {
        std::fclose(pFile);
        errno = EEXIST;
        return nullptr;
    }
    return pFile;
}

void FileSystem::SetPermissions(std::FILE* pFile, std::filesystem::perms permissions) {
    ::fchmod(fileno(pFile), static_cast<mode_t>(permissions & std::filesystem::perms::all));
}

bool FileSystem::Sync(std::FILE* pFile) {
    if (std::fflush(pFile) != 0) return false;
    if (std::ferror(pFile)) {
        errno = EIO;  // an earlier write failed; its own error was reported then
        return false;
    }
    return SystemDeviceSyncCalls().pfnSyncFile(fileno(pFile)) == 0 || IsSyncUnsupported(errno);
}

bool FileSystem::Link(std::FILE* pFile, const std::filesystem::path& path) {
    // Through /proc, since linking the descriptor itself takes a privilege.
    const std::string strSelf = "/proc/self/fd/" + std::to_string(fileno(pFile));
    return ::linkat(AT_FDCWD, strSelf.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Open files never stand in the way of a rename here.
bool FileSystem::Replace(std::FILE*, const std::filesystem::path& from, const std::filesystem::path& to) {
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FileSystem::Remove(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0; }

LeftFileState FileSystem::RemoveIfAbandoned(const std::filesystem::path& path) {
    const int nFd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (nFd < 0) return LeftFileState::Kept;
    LeftFileState state = LeftFileState::Kept;
    struct stat opened {
    }, named{};
    if (::fstat(nFd, &opened) == 0 && S_ISREG(opened.st_mode)) {
        if (::flock(nFd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) state = LeftFileState::InUse;
        } else if (::lstat(path.c_str(), &named) == 0 && SameFile(opened, named) && ::unlink(path.c_str()) == 0) {
            // Still the file that was locked: a run that took the name since has a file of its own.
            state = LeftFileState::Removed;
        }
    }
    ::close(nFd);
    return state;
}

bool FileSystem::SyncFolder(const std::filesystem::path& folder) {
    const int nFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (nFd < 0) return false;
    const bool bSynced = SystemDeviceSyncCalls().pfnSyncFolder(nFd) == 0 || IsSyncUnsupported(errno);
    const int nError = errno;
    ::close(nFd);
    errno = nError;
    return bSynced;
}

}  // namespace tarvex
