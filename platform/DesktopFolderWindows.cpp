#include "DesktopFolder.h"

#include <windows.h>

#include <shlobj.h>

namespace tarvex {

DesktopFolderLookup FindDesktopFolder() {
    PWSTR pszDesktop = nullptr;
    // The shell's own answer, wide, so any user name works; not verified,
    // so that a missing folder is named in the reason.
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_DONT_VERIFY, nullptr, &pszDesktop);
    const std::filesystem::path folder(SUCCEEDED(hr) && pszDesktop ? pszDesktop : L"");
    CoTaskMemFree(pszDesktop);
    return DesktopFolderLookup::Check(folder);
}

}  // namespace tarvex
