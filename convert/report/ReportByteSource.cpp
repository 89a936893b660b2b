#include "report/ReportByteSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#ifdef _WIN32
#include "files/WindowsFiles.h"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvex {

long MemoryByteSource::ReadSome(char* pTo, std::size_t nRoom) {
    const std::size_t nCount = std::min({nRoom, m_nLargestRead, m_nSize - m_nOffset});
    if (nCount) std::memcpy(pTo, m_pData + m_nOffset, nCount);
    m_nOffset += nCount;
    return static_cast<long>(nCount);
}

namespace {

ReportReadResult SystemFailure(ReportReadStatus status, int nError) {
    ReportReadResult result = MakeReportReadFailure(status);
    result.nSystemError = nError;
    return result;
}

// A file that would not open: not there, or there and closed to this program.
ReportReadResult OpenFailure(int nError) {
    if (nError == ENOENT || nError == ENOTDIR) return MakeReportReadFailure(ReportReadStatus::NotFound);
    return SystemFailure(ReportReadStatus::CannotOpen, nError);
}

}  // namespace

#ifndef _WIN32
struct ReportFileSource::Handle {
    int nFd = -1;
    struct stat before {};
    ~Handle() {
        if (nFd >= 0) ::close(nFd);
    }
};

namespace {

ReportReadResult NotRegular(mode_t nMode) {
    return MakeReportReadFailure(S_ISDIR(nMode) ? ReportReadStatus::IsFolder : ReportReadStatus::NotRegularFile);
}

// The same file with the same content: its identity, size, modification time
// and change time. A writer can put the modification time back; the change
// time it can't set, and any write, such a reset, or the file's replacement
// by another under its name moves it.
bool SameContentStamp(const struct stat& before, const struct stat& after) {
    const auto same = [](const struct timespec& first, const struct timespec& second) {
        return first.tv_sec == second.tv_sec && first.tv_nsec == second.tv_nsec;
    };
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino && before.st_size == after.st_size &&
           same(before.st_mtim, after.st_mtim) && same(before.st_ctim, after.st_ctim);
}

int SystemFileStatus(int nFd, struct stat* pInfo) { return ::fstat(nFd, pInfo); }

}  // namespace

ReportFileStatusCall& ReportFileStatus() {
    static ReportFileStatusCall pfnStatus = SystemFileStatus;
    return pfnStatus;
}

ReportReadResult ReportFileSource::Open(const std::filesystem::path& path) {
    m_pHandle.reset();
    // A folder, pipe or device is refused before it is opened: opening some of
    // them blocks or has effects of its own.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return NotRegular(info.st_mode);
    // Opened without blocking and checked again on the open descriptor, in case
    // something else was put in the file's place meanwhile.
    auto pHandle = std::make_unique<Handle>();
    pHandle->nFd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (pHandle->nFd < 0) return OpenFailure(errno);
    if (ReportFileStatus()(pHandle->nFd, &pHandle->before) != 0)
        return SystemFailure(ReportReadStatus::CannotRead, errno);
    if (!S_ISREG(pHandle->before.st_mode)) return NotRegular(pHandle->before.st_mode);
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(pHandle->nFd, 0, 0, POSIX_FADV_SEQUENTIAL);  // a hint: a longer read-ahead
#endif
    m_pHandle = std::move(pHandle);
    return {};
}

std::uint64_t ReportFileSource::Size() const {
    return m_pHandle ? static_cast<std::uint64_t>(m_pHandle->before.st_size) : 0;
}

long ReportFileSource::ReadSome(char* pTo, std::size_t nRoom) {
    if (!m_pHandle) {
        errno = EBADF;
        return -1;
    }
    for (;;) {
        const ssize_t nRead = ::read(m_pHandle->nFd, pTo, nRoom);
        if (nRead >= 0 || errno != EINTR) return static_cast<long>(nRead);
    }
}

bool ReportFileSource::Seek(std::uint64_t nOffset) {
    return m_pHandle && ::lseek(m_pHandle->nFd, static_cast<off_t>(nOffset), SEEK_SET) == static_cast<off_t>(nOffset);
}

ReportReadResult ReportFileSource::Finish() {
    struct stat after {};
    if (!m_pHandle) return SystemFailure(ReportReadStatus::CannotRead, EBADF);
    if (ReportFileStatus()(m_pHandle->nFd, &after) != 0) return SystemFailure(ReportReadStatus::CannotRead, errno);
    if (!SameContentStamp(m_pHandle->before, after)) return MakeReportReadFailure(ReportReadStatus::ChangedWhileRead);
    return {};
}
#else
namespace {

// The same file with the same content: its volume and file ID, size, last
// write time and change time, at the file system's full resolution. A writer
// can put the last write time back; the change time moves all the same.
struct ContentStamp {
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER changeTime{};
};

[[nodiscard]] bool ReadContentStamp(HANDLE hFile, ContentStamp& stamp) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandle(hFile, &stamp.info) ||
        !GetFileInformationByHandleEx(hFile, FileBasicInfo, &basic, sizeof basic))
        return false;
    stamp.changeTime = basic.ChangeTime;
    return true;
}

bool SameContentStamp(const ContentStamp& before, const ContentStamp& after) {
    const BY_HANDLE_FILE_INFORMATION& first = before.info;
    const BY_HANDLE_FILE_INFORMATION& second = after.info;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow && first.nFileSizeHigh == second.nFileSizeHigh &&
           first.nFileSizeLow == second.nFileSizeLow &&
           first.ftLastWriteTime.dwHighDateTime == second.ftLastWriteTime.dwHighDateTime &&
           first.ftLastWriteTime.dwLowDateTime == second.ftLastWriteTime.dwLowDateTime &&
           before.changeTime.QuadPart == after.changeTime.QuadPart;
}

}  // namespace

struct ReportFileSource::Handle {
    HANDLE hFile = INVALID_HANDLE_VALUE;
    ContentStamp before;
    ~Handle() {
        if (hFile != INVALID_HANDLE_VALUE) CloseHandle(hFile);
    }
};

ReportReadResult ReportFileSource::Open(const std::filesystem::path& path) {
    m_pHandle.reset();
    // Wide and in the long form: any name, any length.
    const std::wstring strPath = ExtendedLengthPath(path);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (nAttributes & FILE_ATTRIBUTE_DIRECTORY) return MakeReportReadFailure(ReportReadStatus::IsFolder);
    // Others may go on reading and writing it; a change is found at the end.
    auto pHandle = std::make_unique<Handle>();
    pHandle->hFile = CreateFileW(strPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (pHandle->hFile == INVALID_HANDLE_VALUE) return OpenFailure(ErrnoFromWindowsError(GetLastError()));
    if (GetFileType(pHandle->hFile) != FILE_TYPE_DISK) return MakeReportReadFailure(ReportReadStatus::NotRegularFile);
    if (!ReadContentStamp(pHandle->hFile, pHandle->before))
        return SystemFailure(ReportReadStatus::CannotRead, ErrnoFromWindowsError(GetLastError()));
    if (pHandle->before.info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return MakeReportReadFailure(ReportReadStatus::NotRegularFile);
    m_pHandle = std::move(pHandle);
    return {};
}

std::uint64_t ReportFileSource::Size() const {
    if (!m_pHandle) return 0;
    return (std::uint64_t(m_pHandle->before.info.nFileSizeHigh) << 32) | m_pHandle->before.info.nFileSizeLow;
}

long ReportFileSource::ReadSome(char* pTo, std::size_t nRoom) {
    DWORD nRead = 0;
    if (m_pHandle &&
        ReadFile(m_pHandle->hFile, pTo, static_cast<DWORD>(std::min<std::size_t>(nRoom, 1u << 30)), &nRead, nullptr))
        return static_cast<long>(nRead);
    errno = m_pHandle ? ErrnoFromWindowsError(GetLastError()) : EBADF;
    return -1;
}

bool ReportFileSource::Seek(std::uint64_t nOffset) {
    LARGE_INTEGER distance{};
    distance.QuadPart = static_cast<LONGLONG>(nOffset);
    return m_pHandle && SetFilePointerEx(m_pHandle->hFile, distance, nullptr, FILE_BEGIN);
}

ReportReadResult ReportFileSource::Finish() {
    ContentStamp after;
    if (!m_pHandle) return SystemFailure(ReportReadStatus::CannotRead, EBADF);
    if (!ReadContentStamp(m_pHandle->hFile, after))
        return SystemFailure(ReportReadStatus::CannotRead, ErrnoFromWindowsError(GetLastError()));
    if (!SameContentStamp(m_pHandle->before, after)) return MakeReportReadFailure(ReportReadStatus::ChangedWhileRead);
    return {};
}
#endif

namespace {

// A UTF-16 report is read from its source in pieces of this size.
constexpr std::size_t kUtf16Piece = std::size_t(64) << 10;
// A seek back goes to the last of the places kept this far apart in the
// report (a batch read again lies a window back), not to its start.
constexpr std::uint64_t kCheckpointBytes = std::uint64_t(1) << 20;

}  // namespace

// The first four bytes (or all there are) decide whether the report is UTF-16.
bool Utf16TranscodingSource::Start() {
    m_bStarted = true;
    char szFirst[4];
    std::size_t nFirst = 0;
    while (nFirst < sizeof szFirst) {
        const long nRead = m_inner.ReadSome(szFirst + nFirst, sizeof szFirst - nFirst);
        if (nRead < 0) return false;
        if (nRead == 0) break;
        nFirst += static_cast<std::size_t>(nRead);
    }
    const std::string_view strFirst(szFirst, nFirst);
    m_start = DetectUtf16(strFirst);
    m_nInput = nFirst;
    if (!m_start) {
        m_strPending.assign(strFirst);
        return true;
    }
    m_transcoder.emplace(m_start->order);
    if (!m_transcoder->Append(strFirst.substr(m_start->nMarkLength), m_strPending)) {
        m_bInvalid = true;
        m_nFaultOffset = m_start->nMarkLength + m_transcoder->FaultOffset();
    }
    m_nProduced = m_strPending.size();
    return true;
}

// The next piece of the report into the pending bytes: the count read, 0 at
// the end or after a fault, -1 on a read failure.
long Utf16TranscodingSource::TranscodePiece() {
    if (m_bInvalid || m_bInputEnded) return 0;
    if (m_checkpoints.empty() || m_nInput >= m_checkpoints.back().nInput + kCheckpointBytes)
        m_checkpoints.push_back({m_nInput, m_nProduced, *m_transcoder});
    if (!m_pPiece) m_pPiece.reset(new char[kUtf16Piece]);
    char* const pPiece = m_pPiece.get();
    const long nRead = m_inner.ReadSome(pPiece, kUtf16Piece);
    if (nRead < 0) return -1;
    if (nRead == 0) {
        m_bInputEnded = true;
        // Cut inside a character: the fault is the report's last byte.
        if (!m_transcoder->Finish()) {
            m_bInvalid = true;
            m_nFaultOffset = m_nInput - 1;
        }
        return 0;
    }
    m_nInput += static_cast<std::uint64_t>(nRead);
    const std::size_t nBefore = m_strPending.size();
    if (!m_transcoder->Append(std::string_view(pPiece, static_cast<std::size_t>(nRead)), m_strPending)) {
        m_bInvalid = true;
        m_nFaultOffset = m_start->nMarkLength + m_transcoder->FaultOffset();
    }
    m_nProduced += m_strPending.size() - nBefore;
    return nRead;
}

long Utf16TranscodingSource::ReadSome(char* pTo, std::size_t nRoom) {
    try {
        return Transcoded(pTo, nRoom);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}

long Utf16TranscodingSource::Transcoded(char* pTo, std::size_t nRoom) {
    if (!m_bStarted && !Start()) return -1;
    for (;;) {
        if (m_nPendingAt < m_strPending.size()) {
            const std::size_t nCount = std::min(nRoom, m_strPending.size() - m_nPendingAt);
            std::memcpy(pTo, m_strPending.data() + m_nPendingAt, nCount);
            m_nPendingAt += nCount;
            m_nOutput += nCount;
            if (m_nPendingAt == m_strPending.size()) {
                m_strPending.clear();
                m_nPendingAt = 0;
            }
            return static_cast<long>(nCount);
        }
        if (!m_start) return m_inner.ReadSome(pTo, nRoom);
        const long nRead = TranscodePiece();
        if (nRead <= 0) return nRead;
    }
}

bool Utf16TranscodingSource::Seek(std::uint64_t nOffset) {
    try {
        return SeekTranscoded(nOffset);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
}

bool Utf16TranscodingSource::SeekTranscoded(std::uint64_t nOffset) {
    if (!m_bStarted && !Start()) return false;
    if (!m_start) {
        m_strPending.clear();
        m_nPendingAt = 0;
        return m_inner.Seek(nOffset);
    }
    if (nOffset < m_nOutput) {
        // From the last piece begun at or before nOffset, else from the start.
        auto it = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(), nOffset,
                                   [](std::uint64_t nAt, const Checkpoint& point) { return nAt < point.nProduced; });
        m_strPending.clear();
        m_nPendingAt = 0;
        m_bInputEnded = false;
        m_bInvalid = false;
        if (it != m_checkpoints.begin()) {
            const Checkpoint& point = *--it;
            if (!m_inner.Seek(point.nInput)) return false;
            m_transcoder = point.transcoder;
            m_nInput = point.nInput;
            m_nOutput = m_nProduced = point.nProduced;
        } else {
            if (!m_inner.Seek(0)) return false;
            m_transcoder.reset();
            m_nOutput = 0;
            if (!Start()) return false;
        }
    }
    char szSkipped[4096];
    while (m_nOutput < nOffset) {
        const long nRead =
            ReadSome(szSkipped,
                     static_cast<std::size_t>(std::min<std::uint64_t>(sizeof szSkipped, nOffset - m_nOutput)));
        if (nRead <= 0) return false;
    }
    return true;
}

ReportReadResult Utf16TranscodingSource::Finish() {
    if (m_start) {
        // A fault anywhere in the report outweighs what its bytes before it say.
        m_strPending.clear();
        m_nPendingAt = 0;
        for (;;) {
            long nRead = -1;
            try {
                nRead = TranscodePiece();
            } catch (const std::bad_alloc&) {
                return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
            }
            if (nRead < 0) {
                ReportReadResult result = MakeReportReadFailure(ReportReadStatus::CannotRead);
                result.nSystemError = errno;
                return result;
            }
            if (nRead == 0) break;
            m_strPending.clear();
        }
    }
    if (const ReportReadResult finished = m_inner.Finish(); !finished) return finished;
    if (m_bInvalid) {
        ReportReadResult result = MakeReportReadFailure(ReportReadStatus::InvalidUtf16);
        result.nOffset = static_cast<std::size_t>(m_nFaultOffset);
        return result;
    }
    return {};
}

ReportFileSource::ReportFileSource() = default;
ReportFileSource::~ReportFileSource() = default;

}  // namespace tarvex
