#pragma once
// The few file calls that write a price file, behind one seam so tests can make
// any step fail and check that nothing half-written is left.

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>

namespace tarvex {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens a new file in the folder for binary writing that has no name
    // yet, so nothing is left behind if the process dies; null (with errno)
    // where the file system can't.
    virtual std::FILE* CreateUnnamed(const std::filesystem::path& folder);
    // Creates a new file for binary writing; fails when it already exists.
    virtual std::FILE* CreateExclusive(const std::filesystem::path& path);
    // Gives an open file the permission bits of the file it is to replace.
    // Only a hint: a file system without them keeps its own.
    virtual void SetPermissions(std::FILE* pFile, std::filesystem::perms permissions);
    // Writes all bytes; false on any short write.
    virtual bool Write(std::FILE* pFile, const char* pData, std::size_t nSize);
    // Flushes and waits until the data is on the device; false when anything
    // failed. A file system that cannot sync at all is no failure.
    virtual bool Sync(std::FILE* pFile);
    // Gives a file made by CreateUnnamed the name path; fails when that name
    // exists.
    virtual bool Link(std::FILE* pFile, const std::filesystem::path& path);
    // Closes the file; false when that failed. The file is closed in every case.
    virtual bool Close(std::FILE* pFile);
    // Replaces to with from in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual bool Remove(const std::filesystem::path& path);
    // Makes a rename in the folder last through a power cut. Only a hint.
    virtual void SyncFolder(const std::filesystem::path& folder);

private:
    // The system's own sync of a flushed file's descriptor; false (with
    // errno) when it failed.
    static bool SyncToDevice(std::FILE* pFile);
};

// The file system of the machine.
FileSystem& RealFileSystem();

// The last error of the C library, as text ("No space left on device").
std::string LastSystemErrorText();

}  // namespace tarvex
