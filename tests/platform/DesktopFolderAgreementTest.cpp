// The desktop program asks Qt for the desktop folder, the headless converter
// asks GLib: both must send the price file to the same place, or refuse alike.

#include "DesktopFolder.h"
#include "GLibDesktopFolder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tarvex {
namespace {

struct Answers {
    std::string strQt;
    std::string strGLib;
};

std::string Describe(const std::optional<std::filesystem::path>& folder) {
    return folder ? folder->string() : std::string("(none)");
}

// Both lookups in a child process run in workDir, with only HOME set: GLib
// reads its answer once per process, and the test's own environment stays
// as it was.
Answers AskBoth(const std::string& strHome, const std::filesystem::path& workDir) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        if (chdir(workDir.c_str()) != 0) _exit(1);
        unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", strHome.c_str(), 1);
        const std::string strAnswers = Describe(FindDesktopFolder()) + '\n' + Describe(FindDesktopFolderGLib());
        const bool bWritten =
            write(fds[1], strAnswers.data(), strAnswers.size()) == static_cast<ssize_t>(strAnswers.size());
        _exit(bWritten ? 0 : 1);
    }
    close(fds[1]);
    std::string strBytes;
    char szBuffer[4096];
    for (ssize_t n; (n = read(fds[0], szBuffer, sizeof szBuffer)) > 0;)
        strBytes.append(szBuffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    if (!WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) throw std::runtime_error("lookup child failed");
    const std::size_t nBreak = strBytes.find('\n');
    return {strBytes.substr(0, nBreak), strBytes.substr(nBreak + 1)};
}

TEST(DesktopFolderAgreement, QtAndGLibFindTheSameFolder) {
    test::TempDir dir;
    const std::string strHome = dir / "home";
    const auto userDirs = [&](const std::string& strLine) {
        std::filesystem::create_directories(strHome + "/.config");
        test::WriteFileBytes(strHome + "/.config/user-dirs.dirs", strLine + "\n");
    };
    const auto folder = [&](const std::string& strName) {
        std::filesystem::create_directories(strHome + "/" + strName);
    };
    const std::string kNone = "(none)";

    const struct {
        const char* pszName;
        std::function<void()> prepare;
        std::string strHomeVariable;  // HOME as the process sees it
        std::string strQt, strGLib;
    } kCases[] = {
        {"setUnderHome",
         [&] {
             userDirs("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"");
             folder("Schreibtisch");
         },
         strHome, strHome + "/Schreibtisch", strHome + "/Schreibtisch"},
        {"setAbsolute",
         [&] {
             userDirs("XDG_DESKTOP_DIR=\"" + strHome + "/Bureau\"");
             folder("Bureau");
         },
         strHome, strHome + "/Bureau", strHome + "/Bureau"},
        {"unsetFallsBackToDesktop", [&] { folder("Desktop"); }, strHome, strHome + "/Desktop", strHome + "/Desktop"},
        {"setButMissing",
         [&] {
             userDirs("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"");
             folder("Desktop");
         },
         strHome, kNone, kNone},
        {"unsetAndMissing", [] {}, strHome, kNone, kNone},
        {"relativeHome", [&] { folder("Desktop"); }, "home", kNone, kNone},
        // Not a path the user-dirs rule allows, and never one under the working folder.
        {"relativeEntry",
         [&] {
             userDirs("XDG_DESKTOP_DIR=\"Schreibtisch\"");
             folder("Desktop");
             folder("../Schreibtisch");
         },
         strHome, kNone, kNone},
        {"relativeEntryUnquoted",
         [&] {
             userDirs("XDG_DESKTOP_DIR=Schreibtisch");
             folder("Desktop");
         },
         strHome, kNone, kNone},
    };
    for (const auto& kase : kCases) {
        std::filesystem::remove_all(strHome);
        std::filesystem::create_directories(strHome);
        kase.prepare();
        // A relative HOME is taken against the working folder.
        const Answers answers = AskBoth(kase.strHomeVariable, dir.Path());
        EXPECT_EQ(answers.strQt, kase.strQt) << kase.pszName;
        EXPECT_EQ(answers.strGLib, kase.strGLib) << kase.pszName;
    }
}

}  // namespace
}  // namespace tarvex
