#pragma once
// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only when every write, the flush and
// the close succeeded. Until then an older target stays exactly as it was.

#include "FileSystem.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvex {

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path targetPath, FileSystem& fileSystem = RealFileSystem());
    ~AtomicFileWriter();  // abandons an uncommitted file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file; false (with ErrorText) when it can't, or when
    // the target is read-only for its owner or is no regular file.
    bool Open();
    // Appends bytes; after the first failure further writes are skipped.
    bool Write(std::string_view strBytes);
    // Closes and moves the file into place; false (and nothing changed) on failure.
    bool Commit();
    // Closes and deletes the temporary file.
    void Abandon();

    bool Failed() const { return !m_strError.empty(); }
    const std::string& ErrorText() const { return m_strError; }

private:
    void Fail(const char* pszStep);

    std::filesystem::path m_targetPath;
    std::filesystem::path m_tempPath;
    FileSystem& m_fileSystem;
    static constexpr std::size_t kWriteBackStep = std::size_t(1) << 20;

    std::FILE* m_pFile = nullptr;
    std::size_t m_nBytesSinceWriteBack = 0;
    std::string m_strError;
};

}  // namespace tarvex
