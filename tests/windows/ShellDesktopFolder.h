#pragma once
// Points the shell's desktop folder of the current user at a test folder for
// the life of the object, so a program started meanwhile writes there.
// The folder is taken as given, relative or not. Tests that use it must not
// run at the same time as each other.

#include <filesystem>
#include <optional>
#include <string>

namespace tarvex::test {

class ShellDesktopFolder {
public:
    explicit ShellDesktopFolder(const std::filesystem::path& folder);
    ~ShellDesktopFolder();  // puts the user's own setting back
    ShellDesktopFolder(const ShellDesktopFolder&) = delete;
    ShellDesktopFolder& operator=(const ShellDesktopFolder&) = delete;

private:
    std::optional<std::wstring> m_previous;
};

}  // namespace tarvex::test
