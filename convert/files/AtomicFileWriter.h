#pragma once
// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only when every write and the sync to
// the device succeeded. Until then an older target stays exactly as it was.
// Where the file system allows, the temporary file has no name until it is
// complete, so not even a killed process leaves it behind; a name it needs is
// hidden (it starts with a dot) and listed for removal at a signal.

#include "files/FileSystem.h"
#include "files/TemporaryFileCleanup.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path targetPath, FileSystem& fileSystem = RealFileSystem());
    ~AtomicFileWriter();  // abandons an uncommitted file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file, with the permissions of the file it is to
    // replace; false (with ErrorText) when it can't, or when the target is
    // read-only for its owner or is no regular file.
    bool Open();
    // Appends bytes; after the first failure further writes are skipped.
    bool Write(std::string_view strBytes);
    // Syncs the file to the device and puts it in place; false (and nothing
    // changed) on failure.
    bool Commit();
    // Closes and deletes the temporary file.
    void Abandon();

    bool Failed() const { return !m_strError.empty(); }
    const std::string& ErrorText() const { return m_strError; }

private:
    // Gives the file a hidden name beside the target: place makes the file
    // under the name, or links it there. Other names are tried while one is
    // taken; false (with errno) when no name could be had.
    template <typename Place>
    bool TakeTemporaryName(Place place);
    void Fail(const char* pszStep);

    std::filesystem::path m_targetPath;
    std::filesystem::path m_tempPath;  // empty while the file has no name
    std::optional<TemporaryFileListing> m_listing;
    FileSystem& m_fileSystem;

    std::FILE* m_pFile = nullptr;
    std::string m_strError;
};

}  // namespace tarvex
