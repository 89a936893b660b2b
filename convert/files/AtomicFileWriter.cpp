#include "files/AtomicFileWriter.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <new>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tarvex {
namespace {

constexpr unsigned kNameAttempts = 100;
constexpr int kRandomDigits = 8;

std::uint64_t ProcessId() {
#ifdef _WIN32
    return static_cast<std::uint64_t>(_getpid());
#else
    return static_cast<std::uint64_t>(getpid());
#endif
}

// The random part of a temporary name, different for each name this process
// asks for and, through the process id, the clock and an address the system
// places anew for each process, from those of another run. A name that is
// taken all the same is passed over for the next. Not std::random_device:
// in a virtual machine its first number alone takes some 20 us, about a
// sixtieth of a small report's whole run.
unsigned NextNameNumber() {
    static std::atomic<std::uint64_t> s_nNext{
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ (ProcessId() << 40) ^
        reinterpret_cast<std::uintptr_t>(&s_nNext)};
    // splitmix64: consecutive states give unrelated numbers.
    std::uint64_t n = s_nNext.fetch_add(0x9E3779B97F4A7C15u) + 0x9E3779B97F4A7C15u;
    n = (n ^ (n >> 30)) * 0xBF58476D1CE4E5B9u;
    n = (n ^ (n >> 27)) * 0x94D049BB133111EBu;
    return static_cast<unsigned>((n ^ (n >> 31)) >> 32);
}

// Beside the target, so the final rename stays within one folder; hidden, so
// that a desktop does not show it while it exists.
std::filesystem::path MakeTempPath(const std::filesystem::path& targetPath, unsigned nAttempt) {
    char szSuffix[32];
    std::snprintf(szSuffix, sizeof szSuffix, ".%08x%u.tmp", NextNameNumber(), nAttempt);
    std::filesystem::path name = ".";
    name += targetPath.filename();
    name += szSuffix;
    return targetPath.parent_path() / name;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

template <typename Char>
bool IsLowerHexDigit(Char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
}

}  // namespace

bool AtomicFileWriter::IsTemporaryNameFor(const std::filesystem::path& name, const std::filesystem::path& target) {
    std::filesystem::path prefix = ".";
    prefix += target.filename();
    prefix += ".";
    using String = std::filesystem::path::string_type;
    const String strName = name.filename().native();
    const String strPrefix = prefix.native();
    const String strSuffix = std::filesystem::path(".tmp").native();
    // The random part, then the attempt's number (one or two digits).
    const std::size_t nLongest = strPrefix.size() + kRandomDigits + 2 + strSuffix.size();
    if (strName.size() < nLongest - 1 || strName.size() > nLongest) return false;
    if (strName.compare(0, strPrefix.size(), strPrefix) != 0) return false;
    if (strName.compare(strName.size() - strSuffix.size(), strSuffix.size(), strSuffix) != 0) return false;
    const std::size_t nDigitsEnd = strName.size() - strSuffix.size();
    for (std::size_t i = strPrefix.size(); i < nDigitsEnd; ++i) {
        const bool bRandomPart = i < strPrefix.size() + kRandomDigits;
        if (bRandomPart ? !IsLowerHexDigit(strName[i]) : !(strName[i] >= '0' && strName[i] <= '9')) return false;
    }
    return true;
}

AtomicFileWriter::AtomicFileWriter(std::filesystem::path targetPath, FileSystem& fileSystem)
    : m_targetPath(std::move(targetPath)), m_fileSystem(fileSystem) {}

AtomicFileWriter::~AtomicFileWriter() { Abandon(); }

template <typename Place>
bool AtomicFileWriter::TakeTemporaryName(Place place) {
    for (unsigned nAttempt = 0; nAttempt < kNameAttempts; ++nAttempt) {
        m_tempPath = MakeTempPath(m_targetPath, nAttempt);
        m_listing.emplace(m_tempPath);  // before it exists, so no signal can miss it
        errno = 0;
        if (place(m_tempPath)) return true;
        m_listing.reset();
        if (errno != EEXIST) break;
    }
    m_tempPath.clear();
    return false;
}

bool AtomicFileWriter::RemoveLeftTemporaryFiles() {
    bool bLiveRun = false;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(FolderOf(m_targetPath), error), end; !error && entries != end;
         entries.increment(error)) {
        const std::filesystem::path& path = entries->path();
        if (path == m_tempPath || !IsTemporaryNameFor(path, m_targetPath)) continue;
        if (m_fileSystem.RemoveIfAbandoned(path) == LeftFileState::InUse) bLiveRun = true;
    }
    return bLiveRun;
}

bool AtomicFileWriter::Open() {
    Abandon();
    m_result = {};
    std::error_code error;
    // A symbolic link of the target's name is replaced like a file, and what
    // it points to is neither read nor written: the run never reaches
    // outside the output folder.
    const auto target = std::filesystem::symlink_status(m_targetPath, error);
    const bool bTargetExists = !error && std::filesystem::exists(target) && !std::filesystem::is_symlink(target);
    // Renaming over the target would get past a read-only flag: honour it here.
    // Mode bits, not access(): the check must also hold when running as root.
    if (bTargetExists && (target.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
        m_result.status = FileWriteStatus::TargetReadOnly;
        return false;
    }
    if (bTargetExists && !std::filesystem::is_regular_file(target)) {
        m_result.status = FileWriteStatus::TargetNotAFile;
        return false;
    }
    // Another run writing now is told when the file is replaced.
    static_cast<void>(RemoveLeftTemporaryFiles());
    m_pFile = m_fileSystem.CreateUnnamed(FolderOf(m_targetPath));
    const auto createUnderName = [this](const std::filesystem::path& path) {
        m_pFile = m_fileSystem.CreateExclusive(path);
        return m_pFile != nullptr;
    };
    if (!m_pFile && !TakeTemporaryName(createUnderName)) {
        Fail("create a file");
        return false;
    }
    // Set before the first byte, so that a file only its owner may read is
    // never readable by others, not even while it is written.
    if (bTargetExists) m_fileSystem.SetPermissions(m_pFile, target.permissions());
    // Rows come a few dozen bytes at a time, and the stream's own buffer is
    // one block: a price file of 30 MB would take some 8,000 system calls.
    constexpr std::size_t kBufferBytes = std::size_t(64) << 10;
    m_pBuffer.reset(new (std::nothrow) char[kBufferBytes]);
    if (m_pBuffer) std::setvbuf(m_pFile, m_pBuffer.get(), _IOFBF, kBufferBytes);
    return true;
}

bool AtomicFileWriter::Write(std::string_view strBytes) {
    if (!m_pFile || Failed()) return false;
    errno = 0;
    if (!m_fileSystem.Write(m_pFile, strBytes.data(), strBytes.size())) {
        Fail("write");
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (!m_pFile || Failed()) {
        if (!Failed()) m_result.status = FileWriteStatus::NotOpen;
        Abandon();
        return false;
    }
    // The data must be on the device before the file takes the target's place.
    errno = 0;
    if (!m_fileSystem.Sync(m_pFile)) {
        Fail("write");
        Abandon();
        return false;
    }
    bool bInPlace = false;
    if (m_tempPath.empty()) {
        // An unnamed file takes the target's name at once when there is no
        // older file; else it gets a temporary name and replaces the older one.
        errno = 0;
        HoldInterruptions();
        bInPlace = m_fileSystem.Link(m_pFile, m_targetPath);
        if (!bInPlace) {
            const int nError = errno;
            ReleaseInterruptions();
            errno = nError;
        }
        const auto linkUnderName = [this](const std::filesystem::path& path) {
            return m_fileSystem.Link(m_pFile, path);
        };
        if (!bInPlace && (errno != EEXIST || !TakeTemporaryName(linkUnderName))) {
            Fail("name the file");
            Abandon();
            return false;
        }
    }
    if (!bInPlace) {
        // Still open, so the file stays this writer's until it is in place.
        errno = 0;
        HoldInterruptions();
        if (!m_fileSystem.Replace(m_pFile, m_tempPath, m_targetPath)) {
            const int nError = errno;
            ReleaseInterruptions();
            FileWriteStatus status = FileWriteStatus::StepFailed;
            if (nError == EBUSY)
                status = RemoveLeftTemporaryFiles() ? FileWriteStatus::AnotherRunWriting : FileWriteStatus::TargetInUse;
            errno = nError;
            Fail("replace the file", status);
            Abandon();
            return false;
        }
        m_tempPath.clear();
        m_listing.reset();
    }
    // In place: the run is done, and an interruption waits for the process
    // to end with the run's own status.
    std::FILE* pFile = m_pFile;
    m_pFile = nullptr;
    // Once in place, the synced file is whole whatever closing says.
    static_cast<void>(m_fileSystem.Close(pFile));
    errno = 0;
    if (!m_fileSystem.SyncFolder(FolderOf(m_targetPath))) m_result.strUnsynced = LastSystemErrorText();
    return true;
}

void AtomicFileWriter::Abandon() {
    // The file is given up: closing can lose nothing of it, and a name that
    // stays is no longer locked, so the next run to the folder removes it.
    if (m_pFile) {
        static_cast<void>(m_fileSystem.Close(m_pFile));
        m_pFile = nullptr;
    }
    if (!m_tempPath.empty()) {
        static_cast<void>(m_fileSystem.Remove(m_tempPath));
        m_tempPath.clear();
    }
    m_listing.reset();
}

void AtomicFileWriter::Fail(const char* pszStep, FileWriteStatus status) {
    if (Failed()) return;
    m_result.status = status;
    m_result.pszStep = pszStep;
    m_result.strSystemReason = LastSystemErrorText();
}

std::string FileWriteResult::Description() const {
    switch (status) {
        case FileWriteStatus::Ok:
            return {};
        case FileWriteStatus::TargetReadOnly:
            return "the existing file is read-only";
        case FileWriteStatus::TargetNotAFile:
            return "a folder or device of that name is in the way";
        case FileWriteStatus::NotOpen:
            return "the file was not open";
        case FileWriteStatus::StepFailed:
        case FileWriteStatus::TargetInUse:
        case FileWriteStatus::AnotherRunWriting:
            break;
    }
    return std::string("cannot ") + pszStep + " in the output folder (" + strSystemReason + ")";
}

}  // namespace tarvex
