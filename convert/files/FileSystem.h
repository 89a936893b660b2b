#pragma once
// The few file calls that write a price file, behind one seam so tests can make
// any step fail and check that nothing half-written is left.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tarvex {

// What a later run may do with a file that has the name of an earlier run's
// temporary file.
enum class [[nodiscard]] LeftFileState{
    Removed,  // nobody wrote it any more: it is gone
    InUse,    // a live run writes it, or another program holds it: left alone
    Kept,     // not ours to remove (no regular file, or the removal failed)
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a new file in the folder for binary writing that has no name
    // yet, so nothing is left behind if the process dies; null (with errno)
    // where the file system can't.
    [[nodiscard]] virtual std::FILE* CreateUnnamed(const std::filesystem::path& folder);
    // Creates a new file for binary writing; fails when it already exists.
    // While this process has it open, a later run can tell it is in use; on
    // Windows it is hidden and the system deletes it if the process ends
    // before Replace.
    [[nodiscard]] virtual std::FILE* CreateExclusive(const std::filesystem::path& path);
    // Gives an open file the permission bits of the file it is to replace.
    // Only a hint: a file system without them keeps its own.
    virtual void SetPermissions(std::FILE* pFile, std::filesystem::perms permissions);
    // Writes all bytes; false on any short write.
    [[nodiscard]] virtual bool Write(std::FILE* pFile, const char* pData, std::size_t nSize);
    // Flushes and waits until the data is on the device; false when anything
    // failed. A file system that cannot sync at all is no failure.
    [[nodiscard]] virtual bool Sync(std::FILE* pFile);
    // Gives a file made by CreateUnnamed the name path; fails when that name
    // exists.
    [[nodiscard]] virtual bool Link(std::FILE* pFile, const std::filesystem::path& path);
    // Puts the open file pFile, named from, in place of to in one step; it
    // stays open. Another program that holds either file for a moment is
    // waited for, up to about two seconds. false (with errno) when it failed;
    // EBUSY when another program still holds the file that was to be replaced.
    [[nodiscard]] virtual bool Replace(std::FILE* pFile, const std::filesystem::path& from,
                                       const std::filesystem::path& to);
    // Closes the file; false when that failed. The file is closed in every case.
    [[nodiscard]] virtual bool Close(std::FILE* pFile);
    // Removes a file; on Windows it is retried while another program holds it.
    [[nodiscard]] virtual bool Remove(const std::filesystem::path& path);
    // Removes a file an earlier run left, unless a live run still writes it.
    virtual LeftFileState RemoveIfAbandoned(const std::filesystem::path& path);
    // Makes a rename in the folder last through a power cut; false (with
    // errno) when the system could not confirm it. A file system that cannot
    // sync a folder is no failure.
    [[nodiscard]] virtual bool SyncFolder(const std::filesystem::path& folder);
};

// The system's own calls that put data on the device. The file calls reach
// them only through here, so a test can watch them.
struct DeviceSyncCalls {
    int (*pfnSyncFile)(int nFd);    // fsync, or _commit on Windows; 0 or -1 with errno
    int (*pfnSyncFolder)(int nFd);  // fsync of an open folder (unused on Windows)
};
DeviceSyncCalls& SystemDeviceSyncCalls();

// The file system of the machine.
FileSystem& RealFileSystem();

// The last error of the C library, as text ("No space left on device").
std::string LastSystemErrorText();

}  // namespace tarvex
