#pragma once
// Writes a file whole or not at all: the bytes go to a temporary file beside
// the target, which replaces the target only when every write and the sync to
// the device succeeded. Until then an older target stays exactly as it was.
// Where the file system allows, the temporary file has no name until it is
// complete, so not even a killed process leaves it behind; a name it needs is
// hidden, held by the writer while it writes, and removed at a signal or, if
// the process was killed, by the next writer to the same folder.

#include "files/FileSystem.h"
#include "files/TemporaryFileCleanup.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

enum class FileWriteStatus {
    Ok,                 // nothing failed: the file is open for writing, or in place
    TargetReadOnly,     // the file it is to replace is read-only for its owner
    TargetNotAFile,     // a folder or device has the target's name
    NotOpen,            // written or committed without an open file
    StepFailed,         // a step failed: pszStep, for the system's strSystemReason
    TargetInUse,        // another program holds the file it was to replace
    AnotherRunWriting,  // another run is writing the same file at this moment
};

// How writing a file went, as facts and the words for them. The run names
// the file held by another program or run itself, with what to do about it.
struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Ok;
    const char* pszStep = "";     // the step that failed: "write", "replace the file"
    std::string strSystemReason;  // the system's reason for it
    std::string strUnsynced;      // in place, but the system did not confirm the folder is on the device: why

    explicit operator bool() const { return status == FileWriteStatus::Ok; }
    // Why the file was not written ("cannot write in the output folder (No
    // space left on device)"); empty when nothing failed.
    std::string Description() const;
};

class AtomicFileWriter {
public:
    explicit AtomicFileWriter(std::filesystem::path targetPath, FileSystem& fileSystem = RealFileSystem());
    ~AtomicFileWriter();  // abandons an uncommitted file
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file, with the permissions of the file it is to
    // replace, after removing the temporary files of killed runs for the same
    // target; false (with ErrorText) when it can't, or when the target is
    // read-only for its owner or is no regular file.
    [[nodiscard]] bool Open();
    // Appends bytes; after the first failure further writes are skipped.
    [[nodiscard]] bool Write(std::string_view strBytes);
    // Syncs the file to the device and puts it in place; false (and nothing
    // changed) on failure.
    [[nodiscard]] bool Commit();
    // Closes and deletes the temporary file.
    void Abandon();

    bool Failed() const { return !m_result; }
    const FileWriteResult& Result() const { return m_result; }

    // Whether name is one this writer gives a temporary file for target.
    static bool IsTemporaryNameFor(const std::filesystem::path& name, const std::filesystem::path& target);

private:
    // Gives the file a hidden name beside the target: place makes the file
    // under the name, or links it there. Other names are tried while one is
    // taken; false (with errno) when no name could be had.
    template <typename Place>
    [[nodiscard]] bool TakeTemporaryName(Place place);
    // Removes what killed runs left for the target; true when a live run is
    // writing one of the files.
    [[nodiscard]] bool RemoveLeftTemporaryFiles();
    // Keeps the first failure: the step, status and the system's reason.
    void Fail(const char* pszStep, FileWriteStatus status = FileWriteStatus::StepFailed);

    std::filesystem::path m_targetPath;
    std::filesystem::path m_tempPath;  // empty while the file has no name
    std::optional<TemporaryFileListing> m_listing;
    FileSystem& m_fileSystem;

    std::unique_ptr<char[]> m_pBuffer;  // the file's stream buffer, kept until it is closed
    std::FILE* m_pFile = nullptr;
    FileWriteResult m_result;
};

}  // namespace tarvex
