#include "GLibDesktopFolder.h"

#include <glib.h>

#include <system_error>

namespace tarvex {

std::optional<std::filesystem::path> FindDesktopFolderGLib() {
    // Owned by GLib, read once per process.
    const char* pszDesktop = g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
    if (pszDesktop == nullptr || *pszDesktop == '\0') return std::nullopt;
    // GLib's file names are the system's bytes, as the core's paths are.
    const std::filesystem::path desktop(pszDesktop);
    std::error_code error;
    if (desktop.is_relative() || !std::filesystem::is_directory(desktop, error)) return std::nullopt;
    return desktop;
}

}  // namespace tarvex
