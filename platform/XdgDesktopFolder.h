#pragma once
// The freedesktop desktop directory, read as xdg-user-dir reads it: the file
// $XDG_CONFIG_HOME/user-dirs.dirs (default ~/.config) is shell-sourced, so
// the last XDG_DESKTOP_DIR assignment wins, "$HOME" in it is the home
// folder, and with no entry (or an empty one) the desktop is $HOME/Desktop.
// An entry that names the home folder itself switches the desktop off in
// those rules; the price file then goes to $HOME/Desktop too, never loose
// into the home folder. File names are bytes, kept as they are.

#include "run/DesktopFolderLookup.h"

#include <string>
#include <string_view>

namespace tarvex {

// The folder that the text of a user-dirs.dirs file names as the desktop,
// "$HOME" replaced by strHome; empty when it names none (no entry, an empty
// one, the home folder itself, or "$HOME" with no home to put in).
std::string DesktopEntryOfUserDirs(std::string_view strUserDirs, std::string_view strHome);

// The desktop folder for these values of HOME and XDG_CONFIG_HOME (empty when
// unset), checked as every lookup is.
DesktopFolderLookup FindXdgDesktopFolder(const std::string& strHome, const std::string& strConfigHome);

}  // namespace tarvex
