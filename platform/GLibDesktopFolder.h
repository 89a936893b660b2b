#pragma once
// The user's desktop folder found through GLib, for the programs that carry
// no Qt. GLib reads the same freedesktop user-dirs file as Qt does on Linux.

#include <filesystem>
#include <optional>

namespace tarvex {

// XDG_DESKTOP_DIR of user-dirs.dirs, else $HOME/Desktop; none when the entry
// or the folder is relative, or the folder does not exist, as FindDesktopFolder
// refuses it.
std::optional<std::filesystem::path> FindDesktopFolderGLib();

}  // namespace tarvex
