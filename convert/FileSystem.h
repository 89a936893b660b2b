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

    // Creates a new file for binary writing; fails when it already exists.
    virtual std::FILE* CreateExclusive(const std::filesystem::path& path);
    // Writes all bytes; false on any short write.
    virtual bool Write(std::FILE* pFile, const char* pData, std::size_t nSize);
    // Starts writing what was written so far to the device without waiting,
    // so that the final flush has less to wait for. Only a hint.
    virtual void StartWriteBack(std::FILE* pFile);
    // Flushes to the device and closes; false when anything failed. The
    // file is closed in every case.
    virtual bool Close(std::FILE* pFile);
    // Replaces to with from in one step.
    virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to);
    virtual bool Remove(const std::filesystem::path& path);
};

// The file system of the machine.
FileSystem& RealFileSystem();

// The last error of the C library, as text ("No space left on device").
std::string LastSystemErrorText();

}  // namespace tarvex
