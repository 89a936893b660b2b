#pragma once
// Windows only: the path form and error texts the core's wide file calls use.

#ifdef _WIN32

#include <filesystem>
#include <string>

namespace tarvex {

// The "\\?\" form of an absolute path (backslashes, "." and ".." resolved),
// which the wide calls take whole at any length; a relative path is
// returned as it is, since that form has no meaning for it.
std::wstring ExtendedLengthPath(const std::filesystem::path& path);

// A name that starts with a dot, which other systems do not show.
bool IsHiddenName(const std::filesystem::path& path);

// errno for a Win32 error code, so messages read the same on every system.
int ErrnoFromWindowsError(unsigned long nError);

}  // namespace tarvex

#endif
