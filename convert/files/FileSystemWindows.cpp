// The file calls of FileSystem on Windows.

#include "files/FileSystem.h"
#include "files/TemporaryFileCleanup.h"
#include "files/WindowsFiles.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

namespace tarvex {
namespace {

HANDLE HandleOf(std::FILE* pFile) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(pFile))); }

// Marks an open file to be deleted when its last handle closes, or takes
// that back. Marked, the system removes it however the process ends.
[[nodiscard]] bool SetDeleteOnClose(HANDLE hFile, bool bDelete) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = bDelete ? TRUE : FALSE;
    return SetFileInformationByHandle(hFile, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

void SetHidden(HANDLE hFile, bool bHidden) {
    FILE_BASIC_INFO basic{};
    if (!GetFileInformationByHandleEx(hFile, FileBasicInfo, &basic, sizeof basic)) return;
    DWORD nAttributes = bHidden ? (basic.FileAttributes | FILE_ATTRIBUTE_HIDDEN)
                                : (basic.FileAttributes & ~DWORD(FILE_ATTRIBUTE_HIDDEN));
    if (nAttributes == 0) nAttributes = FILE_ATTRIBUTE_NORMAL;  // 0 would mean "unchanged"
    FILE_BASIC_INFO changed{};                                  // zero times: unchanged
    changed.FileAttributes = nAttributes;
    SetFileInformationByHandle(hFile, FileBasicInfo, &changed, sizeof changed);
}

// Errors that another program holding a file gives, mostly for a moment: a
// sync client, an indexer or a virus scanner looking at a new file.
bool IsHeldByAnother(DWORD nError) {
    return nError == ERROR_SHARING_VIOLATION || nError == ERROR_ACCESS_DENIED || nError == ERROR_LOCK_VIOLATION;
}

// Runs attempt until it succeeds, fails otherwise than by a file held
// elsewhere, or about two seconds have passed; waits longer each time.
template <typename Attempt>
[[nodiscard]] bool RetryWhileHeld(Attempt attempt, DWORD& nError) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    for (auto pause = std::chrono::milliseconds(10);; pause = std::min(pause * 2, std::chrono::milliseconds(250))) {
        if (attempt()) return true;
        nError = GetLastError();
        if (!IsHeldByAnother(nError) || std::chrono::steady_clock::now() + pause > giveUp) return false;
        std::this_thread::sleep_for(pause);
    }
}

// The NT form of a "\\?\" path, which the rename by handle takes as it is.
std::wstring NtPath(const std::filesystem::path& path) {
    std::wstring strPath = ExtendedLengthPath(std::filesystem::absolute(path));
    if (strPath.rfind(L"\\\\?\\", 0) == 0) strPath[1] = L'?';
    return strPath;
}

[[nodiscard]] bool RenameOpenFile(HANDLE hFile, const std::wstring& strTo) {
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFO) + strTo.size() * sizeof(wchar_t));
    auto* pRename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    pRename->ReplaceIfExists = TRUE;
    pRename->RootDirectory = nullptr;
    pRename->FileNameLength = static_cast<DWORD>(strTo.size() * sizeof(wchar_t));
    std::memcpy(pRename->FileName, strTo.c_str(), strTo.size() * sizeof(wchar_t));
    return SetFileInformationByHandle(hFile, FileRenameInfo, pRename, static_cast<DWORD>(buffer.size())) != 0;
}

// Whether some program has the file open, as a spreadsheet holds the CSV
// file it shows. Sharing nothing, the open fails while any other handle
// reads, writes or deletes it, also one that lets others delete it: a file
// open even so can't be replaced.
bool IsOpenElsewhere(const std::filesystem::path& path) {
    const HANDLE hFile = CreateFileW(ExtendedLengthPath(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (hFile != INVALID_HANDLE_VALUE) {
        CloseHandle(hFile);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

int CommitDescriptor(int nFd) { return _commit(nFd); }
int NoFolderSync(int) { return 0; }

}  // namespace

DeviceSyncCalls& SystemDeviceSyncCalls() {
    static DeviceSyncCalls calls{CommitDescriptor, NoFolderSync};
    return calls;
}

std::FILE* FileSystem::CreateUnnamed(const std::filesystem::path&) {
    errno = ENOSYS;
    return nullptr;
}

// The C runtime's own open knows no shared delete and no deletion on close,
// and msvcrt knows no "x" mode: the file is made by the system's call.
// Nobody else may write it or take its name while this handle is open; a
// leading dot hides nothing here, so a temporary name is hidden by its
// attribute.
std::FILE* FileSystem::CreateExclusive(const std::filesystem::path& path) {
    const std::wstring strPath = ExtendedLengthPath(path);
    const HANDLE hFile =
        CreateFileW(strPath.c_str(), GENERIC_WRITE | DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, IsHiddenName(path) ? FILE_ATTRIBUTE_HIDDEN : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        errno = ErrnoFromWindowsError(GetLastError());
        return nullptr;
    }
    // Where the file system can't, a later run removes what a killed one left.
    const bool bDeletedOnClose = SetDeleteOnClose(hFile, true);
    const int nFd = _open_osfhandle(reinterpret_cast<intptr_t>(hFile), _O_WRONLY | _O_BINARY);
    std::FILE* pFile = nFd >= 0 ? _wfdopen(nFd, L"wb") : nullptr;
    if (!pFile) {
        const int nError = errno;
        if (nFd >= 0)
            _close(nFd);
        else
            CloseHandle(hFile);
        if (!bDeletedOnClose) DeleteFileW(strPath.c_str());
        errno = nError;
        return nullptr;
    }
    return pFile;
}

// A file's permissions on Windows are its folder's; nothing to carry over.
void FileSystem::SetPermissions(std::FILE*, std::filesystem::perms) {}

bool FileSystem::Sync(std::FILE* pFile) {
    if (std::fflush(pFile) != 0) return false;
    if (std::ferror(pFile)) {
        errno = EIO;  // an earlier write failed; its own error was reported then
        return false;
    }
    return SystemDeviceSyncCalls().pfnSyncFile(_fileno(pFile)) == 0;
}

bool FileSystem::Link(std::FILE*, const std::filesystem::path&) {
    errno = ENOSYS;
    return false;
}

// Renamed through its own handle, so the file is never closed with its
// deletion taken back: only in the moment of each attempt would a killed
// process leave it. A console event that ends the process waits for that
// moment to pass.
bool FileSystem::Replace(std::FILE* pFile, const std::filesystem::path&, const std::filesystem::path& to) {
    const HANDLE hFile = HandleOf(pFile);
    const std::wstring strTo = NtPath(to);
    DWORD nError = ERROR_SUCCESS;
    const bool bReplaced = RetryWhileHeld(
        [&] {
            const std::lock_guard<std::mutex> commit(TemporaryFileCommitLock());
            // Renamed while still marked, the price file would go at its close.
            if (!SetDeleteOnClose(hFile, false)) return false;
            if (RenameOpenFile(hFile, strTo)) return true;
            const DWORD nRenameError = GetLastError();
            // Unmarked, it is left only if the process is killed, and the
            // next run removes it.
            static_cast<void>(SetDeleteOnClose(hFile, true));
            SetLastError(nRenameError);
            return false;
        },
        nError);
    if (!bReplaced) {
        errno = IsHeldByAnother(nError) && IsOpenElsewhere(to) ? EBUSY : ErrnoFromWindowsError(nError);
        return false;
    }
    // In its place the file is seen like any other.
    SetHidden(hFile, false);
    return true;
}

bool FileSystem::Remove(const std::filesystem::path& path) {
    const std::wstring strPath = ExtendedLengthPath(path);
    DWORD nError = ERROR_SUCCESS;
    if (RetryWhileHeld([&] { return DeleteFileW(strPath.c_str()) != 0; }, nError)) return true;
    errno = ErrnoFromWindowsError(nError);
    return false;
}

// A live run's file is open without shared delete, or its deletion is
// already pending: either way the system refuses to delete it.
LeftFileState FileSystem::RemoveIfAbandoned(const std::filesystem::path& path) {
    const std::wstring strPath = ExtendedLengthPath(path);
    const DWORD nAttributes = GetFileAttributesW(strPath.c_str());
    if (nAttributes == INVALID_FILE_ATTRIBUTES)
        return IsHeldByAnother(GetLastError()) ? LeftFileState::InUse : LeftFileState::Kept;
    if (nAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY))
        return LeftFileState::Kept;
    if (DeleteFileW(strPath.c_str())) return LeftFileState::Removed;
    return IsHeldByAnother(GetLastError()) ? LeftFileState::InUse : LeftFileState::Kept;
}

// The rename is in the file system's journal once it returned.
bool FileSystem::SyncFolder(const std::filesystem::path&) { return true; }

}  // namespace tarvex
