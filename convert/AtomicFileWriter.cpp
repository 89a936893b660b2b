/*
 * Builds a file under a temporary name and renames it over the target in Commit. m_pFile and
 * m_tempPath record what is still to be closed and deleted, and Abandon clears both, so it can run
 * at any point and more than once. The first error text stays in m_strError and blocks later
 * writes and the commit until Open is called again.
 */
#include "AtomicFileWriter.h"

#include <cerrno>
#include <filesystem>
#include <random>

namespace tarvex {
namespace {

// For target "out/prices.txt", attempt 0 and the random number 0x1a2b3c4d the result is
// "out/~prices.txt.1a2b3c4d0.tmp".
std::filesystem::path MakeTempPath(const std::filesystem::path& targetPath, unsigned nAttempt) {
    static std::mt19937 generator{std::random_device{}()};
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, ".%08x%u.tmp", static_cast<unsigned>(generator()), nAttempt);
    // Beside the target, so the final rename stays within one folder.
    std::filesystem::path name = "~";
    name += targetPath.filename();
    name += szSuffix;
    return targetPath.parent_path() / name;
}

// Mode bits, not access(): the check must also hold when running as root.
bool IsWriteProtected(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // A target that is absent or can't be examined counts as writable; creating the temporary file
    // then decides.
    if (error || !std::filesystem::exists(status)) return false;
    return (status.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none;
}

bool ExistsAsNonRegularFile(const std::filesystem::path& path) {
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return !error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(std::filesystem::path targetPath, FileSystem& fileSystem)
    : m_targetPath(std::move(targetPath)), m_fileSystem(fileSystem) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

bool AtomicFileWriter::Open() {
    Abandon();
    m_strError.clear();
    // Renaming over the target would get past a read-only flag: honour it here.
    if (IsWriteProtected(m_targetPath)) {
        m_strError = "the existing file is read-only";
        return false;
    }
    if (ExistsAsNonRegularFile(m_targetPath)) {
        m_strError = "a folder or device of that name is in the way";
        return false;
    }
    for (unsigned nAttempt = 0; nAttempt < 100; ++nAttempt) {
        m_tempPath = MakeTempPath(m_targetPath, nAttempt);
        errno = 0;
        m_pFile = m_fileSystem.CreateExclusive(m_tempPath);
        if (m_pFile) return true;
        // Only a name already taken is worth another try. errno is zeroed before each call so that
        // an old EEXIST can't cause a retry.
        if (errno != EEXIST) break;
    }
    // The last name tried may belong to someone else's file; forgetting it keeps Abandon from
    // deleting that file.
    m_tempPath.clear();
    Fail("create a temporary file");
    return false;
}

bool AtomicFileWriter::Write(std::string_view strBytes) {
    if (!m_pFile || Failed()) return false;
    errno = 0;
    if (!m_fileSystem.Write(m_pFile, strBytes.data(), strBytes.size())) {
        Fail("write");
        return false;
    }
    // Large files go to the device while the rest is still being written.
    m_nBytesSinceWriteBack += strBytes.size();
    // The count restarts at zero, with no remainder carried: two writes of 600,000 bytes pass the
    // 1,048,576 step and start one write-back.
    if (m_nBytesSinceWriteBack >= kWriteBackStep) {
        m_fileSystem.StartWriteBack(m_pFile);
        m_nBytesSinceWriteBack = 0;
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!m_pFile || Failed()) {
        if (!Failed()) m_strError = "the file was not open";
        Abandon();
        return false;
    }
    std::FILE* pFile = m_pFile;
    // Cleared before the close, so that Abandon after a failed close doesn't close the same file
    // again.
    m_pFile = nullptr;
    errno = 0;
    if (!m_fileSystem.Close(pFile)) {
        Fail("close");
        Abandon();
        return false;
    }
    errno = 0;
    if (!m_fileSystem.Rename(m_tempPath, m_targetPath)) {
        Fail("replace the file");
        Abandon();
        return false;
    }
    // The temporary name no longer exists; with the path empty, the destructor's Abandon has
    // nothing to remove.
    m_tempPath.clear();
    return true;
}

void AtomicFileWriter::Abandon() {
    if (m_pFile) {
        // Closed before it is removed, since Windows may refuse to delete an open file.
        m_fileSystem.Close(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_tempPath.empty()) {
        m_fileSystem.Remove(m_tempPath);
        m_tempPath.clear();
    }
}

void AtomicFileWriter::Fail(const char* pszStep) {
    if (!Failed()) m_strError = std::string("cannot ") + pszStep + " in the output folder (" + LastSystemErrorText() + ")";
}

}  // namespace tarvex
