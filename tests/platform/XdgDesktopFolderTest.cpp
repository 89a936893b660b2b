// The desktop folder both Linux programs write to, case by case as
// xdg-user-dir finds it, and the reason when there is none.

#include "TestSupport.h"
#include "XdgDesktopFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Runs the desktop folder lookup against small home folders built on disk and checks the status,
// the path and, when nothing usable is found, the message for the user. Each table row describes
// one home: the text of its user-dirs file, what exists beside it, and the expected answer. The
// parameterised test builds that home in a fresh temporary folder, calls the lookup with the home
// and config paths as arguments, and compares. Rows write "~" for the home folder because its real
// path is known only at run time. A separate test at the end covers which config folder is
// consulted.
struct DesktopCase {
    const char* pszName;
    std::optional<std::string> userDirs;  // the file's text; none: no file
    // A name ending in '!' makes a plain file without the '!'. No name may be empty, since its
    // last character is read.
    std::vector<std::string> folders;     // made under the home folder
    DesktopFolderStatus status;
    // Compared as text, so "~/" and "~" are different expectations.
    std::string strFolder;  // expected, under the home folder ("~" for it); empty: none
    // Shown after "Cannot determine desktop folder."; "~" for the home folder.
    std::string strReason;
    // The defaults let most rows stop at the reason; only rows about HOME or the config folder go
    // further.
    const char* pszHome = "~";      // HOME as the process has it
    bool bConfigHomeGiven = false;  // XDG_CONFIG_HOME points elsewhere
};

// GoogleTest prints a failing row through this; without it the parameter would show as a dump of
// raw bytes.
std::ostream& operator<<(std::ostream& out, const DesktopCase& kase) { return out << kase.pszName; }

// Replaces every "~", searching again from the front each time, so strHome must not contain "~"
// itself or the loop would never end.
std::string Expand(std::string strText, const std::string& strHome) {
    for (std::size_t i; (i = strText.find('~')) != std::string::npos;) strText.replace(i, 1, strHome);
    return strText;
}

class XdgDesktopFolder : public testing::TestWithParam<DesktopCase> {};
using S = DesktopFolderStatus;

TEST_P(XdgDesktopFolder, FindsTheFolderXdgUserDirFinds) {
    const DesktopCase& kase = GetParam();
    test::TempDir dir;
    const std::string strHome = dir / "home";
    // Also makes the home folder itself, which rows with no folders rely on:
    // BareHomeIsTheHomeFolder expects it to exist.
    std::filesystem::create_directories(strHome + "/.config");
    for (const std::string& strFolder : kase.folders) {
        if (strFolder.back() == '!')  // a file where the folder would be
            test::WriteFileBytes(strHome + "/" + strFolder.substr(0, strFolder.size() - 1), "x");
        else
            std::filesystem::create_directories(strHome + "/" + strFolder);
    }
    // When this is given, the file is written only there and ~/.config stays empty, so finding ~/A
    // shows that the given folder was read.
    const std::string strConfigHome = kase.bConfigHomeGiven ? dir / "config" : std::string();
    if (kase.userDirs) {
        const std::string strConfigFolder = kase.bConfigHomeGiven ? strConfigHome : strHome + "/.config";
        std::filesystem::create_directories(strConfigFolder);
        // Only "~" is filled in here; "$HOME" reaches the file as written, for the lookup to
        // resolve.
        test::WriteFileBytes(strConfigFolder + "/user-dirs.dirs", Expand(*kase.userDirs, strHome));
    }

    // "~" becomes the absolute temporary home, while "" and "home" pass through unchanged to give
    // the NotNamed and Relative rows.
    const DesktopFolderLookup lookup = FindXdgDesktopFolder(Expand(kase.pszHome, strHome), strConfigHome);
    EXPECT_EQ(lookup.Status(), kase.status);
    // The native string keeps the exact bytes, so the lone \xE9 and the trailing slash of "$HOME/"
    // are checked too.
    EXPECT_EQ(lookup.Folder().native(), Expand(kase.strFolder, strHome));
    if (kase.status != S::Found) {
        // The folder above holds the raw escape byte, but the message must spell it as the four
        // characters \x1B.
        EXPECT_EQ(NoDesktopFolderMessage(lookup).strText,
                  "Cannot determine desktop folder. " + Expand(kase.strReason, strHome));
    }
}

// Must stay above the table: both are initialised at run time in order of definition, and a row
// copies this string.
const std::string kMissingDesktop = "The desktop folder ~/Desktop does not exist.";

// Each row as xdg-user-dir DESKTOP answers it. A desktop switched off by
// pointing it at the home folder is the home folder, as there.
const DesktopCase kCases[] = {
    {"NoFileFallsBackToDesktop", std::nullopt, {"Desktop"}, S::Found, "~/Desktop", ""},
    {"EntryUnderHome",
     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
     {"Schreibtisch", "Desktop"},
     S::Found,
     "~/Schreibtisch",
     ""},
    {"EntryAbsolute", "XDG_DESKTOP_DIR=\"~/Bureau\"\n", {"Bureau"}, S::Found, "~/Bureau", ""},
    {"LastAssignmentWins",
     "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"$HOME/B\"\n",
     {"A", "B"},
     S::Found,
     "~/B",
     ""},
    {"LastAssignmentWinsOverAValidOne",
     "XDG_DESKTOP_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIR=\"B\"\n",
     {"A", "B"},
     S::Relative,
     "B",
     "The desktop folder B is not an absolute path."},
    {"UnquotedEntry", "XDG_DESKTOP_DIR=$HOME/A\n", {"A"}, S::Found, "~/A", ""},
    {"BracedHome", "XDG_DESKTOP_DIR=\"${HOME}/A\"\n", {"A"}, S::Found, "~/A", ""},
    {"IndentedEntryAndComments",
     "# written by hand\n  XDG_DESKTOP_DIR=\"$HOME/A\"  # mine\n#XDG_DESKTOP_DIR=\"$HOME/B\"\n",
     {"A", "B"},
     S::Found,
     "~/A",
     ""},
    {"EscapedQuoteInName", "XDG_DESKTOP_DIR=\"$HOME/A\\\"B\"\n", {"A\"B"}, S::Found, "~/A\"B", ""},
    {"OtherEntriesIgnored",
     "XDG_DOWNLOAD_DIR=\"$HOME/A\"\nXDG_DESKTOP_DIRS=\"$HOME/A\"\n",
     {"A", "Desktop"},
     S::Found,
     "~/Desktop",
     ""},
    {"CrLfLines", "XDG_DESKTOP_DIR=$HOME/A\r\n", {"A"}, S::Found, "~/A", ""},
    {"NotUtf8NameKeptAsBytes",
     "XDG_DESKTOP_DIR=\"$HOME/Bur\xE9"
     "au\"\n",
     {"Bur\xE9"
      "au"},
     S::Found,
     "~/Bur\xE9"
     "au",
     ""},
    {"EmptyEntryFallsBackToDesktop", "XDG_DESKTOP_DIR=\"\"\n", {"Desktop"}, S::Found, "~/Desktop", ""},
    {"HomeItselfIsTheHomeFolder", "XDG_DESKTOP_DIR=\"$HOME/\"\n", {"Desktop"}, S::Found, "~/", ""},
    {"BareHomeIsTheHomeFolder", "XDG_DESKTOP_DIR=\"$HOME\"\n", {}, S::Found, "~", ""},
    {"RelativeEntry",
     "XDG_DESKTOP_DIR=\"Schreibtisch\"\n",
     {"Desktop", "Schreibtisch"},
     S::Relative,
     "Schreibtisch",
     "The desktop folder Schreibtisch is not an absolute path."},
    {"EntryMissing",
     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
     {"Desktop"},
     S::Missing,
     "~/Schreibtisch",
     "The desktop folder ~/Schreibtisch does not exist."},
    {"EntryIsAFile",
     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n",
     {"Schreibtisch!"},
     S::NotAFolder,
     "~/Schreibtisch",
     "The desktop folder ~/Schreibtisch is not a folder."},
    {"NoEntryAndNoDesktop", std::nullopt, {}, S::Missing, "~/Desktop", kMissingDesktop},
    {"ControlCharactersShownEscaped",
     "XDG_DESKTOP_DIR=\"$HOME/\x1B[2K\"\n",
     {},
     S::Missing,
     "~/\x1B[2K",
     "The desktop folder ~/\\x1B[2K does not exist."},
    {"NoHome", std::nullopt, {"Desktop"}, S::NotNamed, "", "No desktop folder is set for this user.", ""},
    {"RelativeHome",
     std::nullopt,
     {"Desktop"},
     S::Relative,
     "home/Desktop",
     "The desktop folder home/Desktop is not an absolute path.",
     "home"},
    {"ConfigHomeGiven", "XDG_DESKTOP_DIR=\"$HOME/A\"\n", {"A"}, S::Found, "~/A", "", "~", true},
    // The entry needs a home that is not there; "/A" is never guessed.
    {"EmptyHomeInEntry",
     "XDG_DESKTOP_DIR=\"$HOME/A\"\n",
     {"A"},
     S::NotNamed,
     "",
     "No desktop folder is set for this user.",
     "",
     true},
};

// The row name becomes part of the test name, so it must be unique and use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, XdgDesktopFolder, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DesktopCase>& info) { return info.param.pszName; });

// The value of the entry as the shell would make it, for the forms a
// user-dirs file can hold: only $HOME and ${HOME} stand for the home folder.
TEST(XdgDesktopEntry, TheShellsQuotingAndHomeAreUndoneAsTheShellDoes) {
    const struct {
        const char* pszEntry;
        const char* pszHome;
        const char* pszValue;
    } kCases[] = {
        {"\"$HOME/A\"", "/h", "/h/A"},
        {"\"${HOME}/A\"", "/h", "/h/A"},
        {"\"$HOMEX/A\"", "/h", "$HOMEX/A"},  // another variable, left as it is
        {"\"$HOME_2/A\"", "/h", "$HOME_2/A"},
        {"\"$HOME1\"", "/h", "$HOME1"},
        {"\"${HOME}X\"", "/h", "/hX"},
        {"\"$HOME/\\$HOME\"", "/h", "/h/$HOME"},  // \$ inside double quotes is a plain $
        {"\"$HOME/a\\b\"", "/h", "/h/a\\b"},      // other backslashes stay there
        {"$HOME/\\$HOME", "/h", "/h/$HOME"},
        {"'$HOME/A'", "/h", "$HOME/A"},  // single quotes keep all
        {"\"$HOME/A\"", "", ""},         // no home to put in: no entry
        {"\"/srv/$HOME\"", "", ""},
        {"\"/srv/desk\"", "", "/srv/desk"},  // an entry without $HOME needs none
    };
    for (const auto& kase : kCases) {
        SCOPED_TRACE(kase.pszEntry);
        EXPECT_EQ(DesktopEntryOfUserDirs(std::string("XDG_DESKTOP_DIR=") + kase.pszEntry + "\n", kase.pszHome),
                  kase.pszValue);
    }
}

// The home folder's own user-dirs file is not read when XDG_CONFIG_HOME is given.
TEST(XdgDesktopFolderFile, ComesFromConfigHomeWhenGiven) {
    test::TempDir dir;
    const std::string strHome = dir / "home";
    std::filesystem::create_directories(strHome + "/.config");
    std::filesystem::create_directories(strHome + "/A");
    std::filesystem::create_directories(strHome + "/Desktop");
    test::WriteFileBytes(strHome + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/A\"\n");
    // The config folder is never created, so no entry is found and the fallback applies. A and
    // Desktop both exist, so the answer alone tells which file was consulted.
    EXPECT_EQ(FindXdgDesktopFolder(strHome, dir / "config").Folder().native(), strHome + "/Desktop");
    // A relative one is ignored.
    EXPECT_EQ(FindXdgDesktopFolder(strHome, "config").Folder().native(), strHome + "/A");
}

}  // namespace
}  // namespace tarvex
