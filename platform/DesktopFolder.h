#pragma once
// The user's desktop folder, found the one way both front ends share.

#include <filesystem>
#include <optional>

namespace tarvex {

// The XDG desktop directory as Qt finds it on Linux, the shell's Desktop
// folder on Windows; none when it is empty, relative or does not exist. A
// relative answer would put the price file under whatever folder the program
// happens to run in.
std::optional<std::filesystem::path> FindDesktopFolder();

}  // namespace tarvex
