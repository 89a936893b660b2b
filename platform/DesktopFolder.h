#pragma once
// The user's desktop folder, found the one way both front ends share.

#include <optional>
#include <string>

namespace tarvex {

// Qt's desktop location (the XDG desktop directory on Linux, the shell's
// Desktop folder on Windows); none when it is empty or does not exist.
std::optional<std::string> FindDesktopFolder();

}  // namespace tarvex
