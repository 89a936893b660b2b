/*
 * Swaps the current user's desktop folder in the registry and, on destruction, restores the saved
 * value or deletes the written one where none was saved.
 */
#include "ShellDesktopFolder.h"

#include <windows.h>

#include <stdexcept>

namespace tarvex::test {
namespace {

constexpr wchar_t kShellFolders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

bool SetDesktopValue(const std::wstring& strValue) {
    // The size is in bytes and counts the ending null: four characters are stored as (4 + 1) * 2 =
    // 10 bytes.
    return RegSetKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", REG_EXPAND_SZ, strValue.c_str(),
                           static_cast<DWORD>((strValue.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

}  // namespace

ShellDesktopFolder::ShellDesktopFolder(const std::filesystem::path& folder) {
    wchar_t szValue[4096];
    DWORD nSize = sizeof szValue;
    // Unexpanded: "%USERPROFILE%\Desktop" is put back as it was.
    if (RegGetValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop", RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND,
                     nullptr, szValue, &nSize) == ERROR_SUCCESS)
        m_previous = szValue;
    // A throw here means the destructor never runs, which is right since nothing was written.
    if (!SetDesktopValue(std::filesystem::path(folder).make_preferred().wstring()))
        throw std::runtime_error("cannot set the shell's desktop folder");
}

ShellDesktopFolder::~ShellDesktopFolder() {
    if (m_previous) {
        SetDesktopValue(*m_previous);
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kShellFolders, L"Desktop");
    }
}

}  // namespace tarvex::test
