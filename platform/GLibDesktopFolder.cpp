#include "GLibDesktopFolder.h"

#include <glib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace tarvex {
namespace {

// GLib passes over an XDG_DESKTOP_DIR entry that is neither "$HOME/..." nor
// absolute and falls back to ~/Desktop; Qt hands such an entry back, and the
// desktop program refuses it as relative. Both programs refuse it alike.
bool UserDirsNameARelativeDesktop() {
    std::filesystem::path configHome;
    if (const char* pszConfig = std::getenv("XDG_CONFIG_HOME"); pszConfig != nullptr && *pszConfig == '/')
        configHome = pszConfig;
    else if (const char* pszHome = std::getenv("HOME"); pszHome != nullptr && *pszHome != '\0')
        configHome = std::filesystem::path(pszHome) / ".config";
    else
        return false;
    std::ifstream userDirs(configHome / "user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    for (std::string strLine; std::getline(userDirs, strLine);) {
        const std::size_t nStart = strLine.find_first_not_of(" \t");
        if (nStart == std::string::npos || strLine.compare(nStart, kKey.size(), kKey) != 0) continue;
        std::string_view value = std::string_view(strLine).substr(nStart + kKey.size());
        if (!value.empty() && value.front() == '"') value.remove_prefix(1);
        return value.substr(0, 5) != "$HOME" && (value.empty() || value.front() != '/');
    }
    return false;
}

}  // namespace

std::optional<std::filesystem::path> FindDesktopFolderGLib() {
    if (UserDirsNameARelativeDesktop()) return std::nullopt;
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
