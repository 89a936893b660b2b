/*
 * Prepares paths for the wide Win32 file calls and maps their error codes to errno; on other
 * systems it compiles to nothing.
 */
#include "files/WindowsFiles.h"

#ifdef _WIN32

#include <windows.h>

#include <cerrno>

namespace tarvex {

std::wstring ExtendedLengthPath(const std::filesystem::path& path) {
    const std::wstring strGiven = std::filesystem::path(path).make_preferred().native();
    // A path already in the "\\?\" or "\\.\" form must not get a second prefix.
    if (strGiven.rfind(L"\\\\?\\", 0) == 0 || strGiven.rfind(L"\\\\.\\", 0) == 0) return strGiven;
    const bool bShare = strGiven.rfind(L"\\\\", 0) == 0;  // \\server\share\...
    if (!bShare && !path.is_absolute()) return strGiven;
    // Windows does not resolve "." and ".." behind the "\\?\" prefix, so this has to happen before
    // it is added.
    const std::wstring strPath = std::filesystem::path(strGiven).lexically_normal().native();
    // "C:\a\..\b" becomes "\\?\C:\b", and "\\server\share\f" becomes "\\?\UNC\server\share\f", its
    // own leading backslashes dropped.
    return bShare ? L"\\\\?\\UNC\\" + strPath.substr(strPath.find_first_not_of(L'\\')) : L"\\\\?\\" + strPath;
}

bool IsHiddenName(const std::filesystem::path& path) {
    const std::wstring strName = path.filename().native();
    return !strName.empty() && strName[0] == L'.' && strName != L"." && strName != L"..";
}

int ErrnoFromWindowsError(unsigned long nError) {
    switch (nError) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        // Codes not listed above end up as a general input/output error.
        default:
            return EIO;
    }
}

}  // namespace tarvex

#endif
