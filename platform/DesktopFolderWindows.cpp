#include "DesktopFolder.h"

#include <windows.h>

#include <shlobj.h>

namespace tarvex {

std::optional<std::filesystem::path> FindDesktopFolder() {
    PWSTR pszDesktop = nullptr;
    // The shell's own answer, wide, so any user name works.
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DEFAULT, nullptr, &pszDesktop);
    std::optional<std::filesystem::path> desktop;
    std::error_code error;
    if (SUCCEEDED(hr) && pszDesktop && *pszDesktop) {
        const std::filesystem::path folder(pszDesktop);
        if (folder.is_absolute() && std::filesystem::is_directory(folder, error)) desktop = folder;
    }
    CoTaskMemFree(pszDesktop);
    return desktop;
}

}  // namespace tarvex
