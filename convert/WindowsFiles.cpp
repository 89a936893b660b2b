/*
 * Rewrites absolute paths into the Windows extended-length form and translates Win32 error numbers
 * to errno values; on other systems it compiles to nothing.
 */
#include "WindowsFiles.h"

#ifdef _WIN32

#include <windows.h>

#include <cerrno>

namespace tarvex {

std::wstring ExtendedLengthPath(const std::filesystem::path& path) {
    // The prefix only works with an absolute path.
    if (!path.is_absolute()) return path.native();
    // Windows does not resolve dots or forward slashes behind the prefix, so that is done here:
    // C:/a/../b.txt becomes C:\b.txt and finally \\?\C:\b.txt.
    std::wstring strPath = path.lexically_normal().make_preferred().native();
    if (strPath.rfind(L"\\\\?\\", 0) == 0 || strPath.rfind(L"\\\\.\\", 0) == 0) return strPath;
    // Has to follow the test above, since prefixed paths also begin with two backslashes.
    if (strPath.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + strPath.substr(2);  // \\server\share
    return L"\\\\?\\" + strPath;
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
    default:
        return EIO;
    }
}

}  // namespace tarvex

#endif
