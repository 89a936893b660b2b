#pragma once
// The user's desktop folder, found the one way every program of the project
// shares: the desktop program and the headless converter write to the same
// folder and refuse alike.

#include "run/DesktopFolderLookup.h"

namespace tarvex {

// The shell's Desktop folder on Windows; elsewhere the freedesktop desktop
// directory (XdgDesktopFolder.h) for this process's HOME and XDG_CONFIG_HOME.
DesktopFolderLookup FindDesktopFolder();

}  // namespace tarvex
