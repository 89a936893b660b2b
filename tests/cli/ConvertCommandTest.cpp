// tarvex-convert as a script runs it: the real binary, its streams and its
// exit status, with the desktop folder found the way the desktop program does.

#include "CliPlatform.h"
#include "OneItemReport.h"
#include "ProcessRunner.h"
#include "StreamTable.h"
#include "TestSupport.h"
#include "files/FileSystem.h"
#include "files/PathText.h"
#include "rows/PriceFileKind.h"
#include "run/PriceConversion.h"

#ifdef _WIN32
#include "ShellDesktopFolder.h"
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include "forms/PriceRowErrors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

namespace tarvex {
namespace {

using test::ProcessRun;

// Starts the real converter as a child process and judges it by what a calling script can see:
// exit status, both output streams and the files left on disk. The fixture gives each test a fresh
// home with a desktop and a reports folder; Report writes input there, and Convert passes that
// home and working folder to RunConverter, which sets up the child's surroundings and returns the
// finished run. Tests that need another desktop change the settings between SetUp and the run. The
// statuses checked are 0 for a price file written, 1 for a refusal, 2 for wrong usage and 3 for a
// file written with error rows.
const std::filesystem::path& ConverterBinary() {
    // Absolute before any child runs elsewhere (under wine "/..." names the current drive).
    static const std::filesystem::path binary = std::filesystem::absolute(TARVEX_CONVERT_BINARY);
    return binary;
}

// Runs the converter in strWorkDir; on POSIX with HOME (and so the desktop) in strHome.
ProcessRun RunConverter(const std::vector<std::string>& arguments, const std::string& strHome,
                        const std::string& strWorkDir) {
    test::ProcessOptions options;
    options.workDir = strWorkDir;
#ifdef _WIN32
    (void)strHome;
#else
    // XDG_CONFIG_HOME is set beside HOME so that the user-dirs.dirs looked up is the one under
    // strHome, not one belonging to whoever runs the tests.
    options.environment = {{"HOME", strHome},
                           {"XDG_CONFIG_HOME", strHome + "/.config"},
                           {"PATH", "/usr/bin:/bin"},
                           {"LANG", "C.UTF-8"}};
    // getenv gives null for a variable that is not set; the check skips it, since a std::string
    // must not be built from null.
    for (const char* pszKeep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* pszValue = std::getenv(pszKeep)) options.environment.emplace_back(pszKeep, pszValue);
#endif
    ProcessRun run = test::RunProcess(ConverterBinary(), arguments, options);
    // A failed expectation does not end the test, so the run is still returned and the caller's
    // own checks add their output to the report.
    EXPECT_FALSE(run.bTimedOut);
#ifdef _WIN32
    // The console streams are text streams there: every line ends in CR LF.
    for (std::string* pOutput : {&run.strOut, &run.strErr}) {
        std::string strLines;
        // Drops a CR only when an LF follows, so the tests can compare with plain "\n" on both
        // platforms: "a\r\n" becomes "a\n". A lone CR stays, because the test for control
        // characters must still be able to find one. The size check comes before the look at the
        // next character, for a CR that ends the output.
        for (std::size_t i = 0; i < pOutput->size(); ++i)
            if (!((*pOutput)[i] == '\r' && i + 1 < pOutput->size() && (*pOutput)[i + 1] == '\n'))
                strLines += (*pOutput)[i];
        *pOutput = strLines;
    }
#endif
    return run;
}

const std::string kReport = test::OneItemReport();
// The date here must match the --effective-date of the run it is compared with.
const std::string kXmlOutput = test::OneItemXml("06/01/2014");

class ConvertCommand : public testing::Test {
protected:
    void SetUp() override {
        // create_directories also makes the missing parents, so "home" comes into being here; both
        // folders must exist before user-dirs.dirs is written.
        std::filesystem::create_directories(m_dir.Path() / "home/.config");
        std::filesystem::create_directories(m_dir.Path() / "home/Schreibtisch");
        // The desktop has a name other than "Desktop", so a converter that ignored this file and
        // fell back on HOME/Desktop would miss the folder the tests look in.
        test::WriteFileBytes(m_dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
        std::filesystem::create_directories(m_dir.Path() / "reports");
#ifdef _WIN32
        m_desktop = std::make_unique<test::ShellDesktopFolder>(Desktop());
#endif
    }
    std::string Home() const { return m_dir / "home"; }
    std::string Desktop() const { return m_dir / "home/Schreibtisch"; }
    // The file is written as soon as the call is evaluated. A table of cases therefore has its
    // reports on disk before the first run, and a second call with the same name writes the same
    // path again.
    std::string Report(const std::string& strName, const std::string& strBytes = kReport) const {
        const std::string strPath = m_dir / ("reports/" + strName);
        test::WriteFileBytes(strPath, strBytes);
        return strPath;
    }
    // Runs inside the reports folder, so a relative report name given by a test resolves there.
    ProcessRun Convert(const std::vector<std::string>& arguments) const {
        return RunConverter(arguments, Home(), m_dir / "reports");
    }

    test::TempDir m_dir;
#ifdef _WIN32
    // Declared after m_dir and so destroyed before it: the desktop setting ends while the
    // temporary folder object still exists.
    std::unique_ptr<test::ShellDesktopFolder> m_desktop;
#endif
};

TEST_F(ConvertCommand, EveryKindEndToEndOnTheDesktop) {
    for (const test::OneItemKind& kind : test::OneItemKinds("06/01/2014")) {
        // The date goes to all kinds, since those that write text ignore it. 06/01/2014 is a
        // Sunday, which dm01 insists on.
        const ProcessRun run = Convert({"--effective-date", "06/01/2014", Report(kind.pszReport)});
        EXPECT_EQ(run.nExit, 0) << kind.pszReport << run.strErr;
        EXPECT_EQ(run.strOut, "Export Complete.\nEntries written to price file: 1.\n");
        EXPECT_EQ(run.strErr, "");
        EXPECT_EQ(test::ReadFileBytes(Desktop() + "/" + kind.pszPriceFile), kind.strBytes) << kind.pszReport;
    }
    // All runs write to the same desktop, so one price file per kind makes five, and any further
    // listed file, such as a leftover, breaks the count.
    EXPECT_EQ(test::ListFolder(Desktop()).size(), 5u);
}

TEST_F(ConvertCommand, LongOutputOnStderrDoesNotStallTheRun) {
    // More error rows on stderr than a pipe holds, before the last line on
    // stdout: the first of them as a message box lists them, then the count
    // of the rest.
    std::string strObjects;
    // A cusprdnum1 object completes a row, so each pass makes one row, with the item codes 10000
    // to 12999. The amount "12,50" is not a number, which makes all 3000 of them error rows.
    for (int i = 0; i < 3000; ++i)
        strObjects +=
            test::ReportObject("num11", "12,50") + test::ReportObject("cusprdnum1", std::to_string(10000 + i));
    const ProcessRun run = Convert({Report("a006-week.xml", test::ReportWithObjects(strObjects))});
    EXPECT_EQ(run.nExit, 3);
    // 64 KiB is 65536 bytes. The 1000 rows listed take 71 to 74 bytes each, about 73,000 together,
    // so a reader that waited for stdout before emptying stderr would leave the child blocked in
    // its write.
    EXPECT_GT(run.strErr.size(), 64u * 1024);
    // One line for each row listed and one for the rest: 3000 rows less the 2000 summed up leaves
    // 1000, so 1001 lines.
    EXPECT_EQ(std::count(run.strErr.begin(), run.strErr.end(), '\n'), kErrorRowsInABox + 1);
    EXPECT_NE(run.strErr.find("\ntarvex-convert: ... and 2000 more error rows.\n"), std::string::npos)
        << run.strErr.substr(run.strErr.size() - 200);
    EXPECT_EQ(run.strOut, test::ErrorRowsMessage(3000) + "\n");
}

TEST_F(ConvertCommand, NamesOutsideTheAnsiCodePage) {
    namespace fs = std::filesystem;
    // A desktop and reports no 8-bit code page spells all of (UTF-8 here).
    const fs::path desktop = m_dir.Path() / fs::u8path("J\xC3\xB6rg") / "Desktop";
    fs::create_directories(desktop);
#ifdef _WIN32
    // The old object must go first. Assigning directly would construct the new one before
    // destroying the old, and the old one's cleanup would then run last.
    m_desktop.reset();
    m_desktop = std::make_unique<test::ShellDesktopFolder>(desktop);
#else
    // This desktop lies outside HOME, so the entry gives the whole path instead of one that starts
    // with $HOME.
    test::WriteFileBytes(m_dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"" + desktop.string() + "\"\n");
#endif
    const struct {
        const char* pszReport;
        const char* pszPriceFile;
    } kReports[] = {
        {"a006-Bericht-\xC3\xA4.xml", "a006price.txt"},
        {"a021 \xE2\x80\x93 Woche.xml", "a021price.csv"},
        {"dm01-\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82.xml", "dm01price.xml"},
    };
    for (const auto& report : kReports) {
        // u8path reads the bytes as UTF-8 on every platform; on Windows a path built from a plain
        // char string would be read in the ANSI code page.
        const fs::path reportPath = m_dir.Path() / "reports" / fs::u8path(report.pszReport);
        test::WriteFileBytes(reportPath, kReport);
        // Only the dm01 report needs the date; the two text kinds accept it and ignore it. The
        // a021 name also holds spaces and must still arrive as one argument.
        const ProcessRun run = Convert({"--effective-date", "06/01/2014", reportPath.u8string()});
        EXPECT_EQ(run.nExit, 0) << report.pszReport << ": " << run.strErr;
        EXPECT_TRUE(fs::exists(desktop / report.pszPriceFile)) << report.pszReport;
    }
    // A message names such a path whole.
    const fs::path missing = m_dir.Path() / "reports" / fs::u8path("a006-fehlt-\xD0\x96.xml");
    const ProcessRun run = Convert({missing.u8string()});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(run.strErr.find(missing.u8string()), std::string::npos) << run.strErr;
}

TEST_F(ConvertCommand, OutputDirReplacesTheDesktop) {
    std::filesystem::create_directory(m_dir.Path() / "out");
    const ProcessRun run = Convert({"--output-dir", m_dir / "out", Report("a006.xml")});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    // The comparison is by bytes: the text form ends its lines in CR LF on POSIX as well.
    EXPECT_EQ(test::ReadFileBytes(m_dir / "out/a006price.txt"), "10452,23.75\r\n");
    // SetUp made the desktop, so an empty listing means that nothing was written there, not that
    // the folder is absent.
    EXPECT_TRUE(test::ListFolder(Desktop()).empty());
}

TEST_F(ConvertCommand, RelativeReportIsMadeAbsoluteBeforeKindDetection) {
    std::filesystem::create_directories(m_dir.Path() / "reports/dd01");
    test::WriteFileBytes(m_dir / "reports/dd01/export.xml", kReport);
    // The file name "export.xml" holds no kind code; dd01 comes from the folder. A Friday passes
    // for this kind, while dm01 refuses any day but Sunday.
    const ProcessRun run = Convert({"--effective-date", "06/06/2014", "dd01/export.xml"});  // a Friday
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_NE(test::ReadFileBytes(Desktop() + "/dd01price.xml").find("startdate=\"06/06/2014\""), std::string::npos);
}

TEST_F(ConvertCommand, StopsAndRefusals) {
    // A folder named like a report is refused for what it is.
    std::filesystem::create_directory(m_dir.Path() / "reports/a006-folder.xml");
    const struct {
        const char* pszName;
        std::vector<std::string> arguments;
        std::string strErr;
    } kStops[] = {
        {"noKindCode", {Report("week.xml")}, "Files names must start with a005, a006,a021,dm01,dd01\n"},
        {"missingReport",
         {m_dir / "reports/a006-gone.xml"},
         "Cannot read the report file " + (m_dir / "reports/a006-gone.xml") + ": the file does not exist.\n"},
        {"folderAsReport",
         {m_dir / "reports/a006-folder.xml"},
         "Cannot read the report file " + (m_dir / "reports/a006-folder.xml") + ": it is a folder, not a file.\n"},
        {"dateMissing",
         {Report("dm01.xml")},
         "The effective date must be specified.  Process Stopped. Pass --effective-date MM/DD/YYYY.\n"},
        {"priceFileGiven",
         {"--output-dir", m_dir / "reports", Report("a006price.txt")},
         "The given file is the price file itself. Give the exported report file instead.\n"},
        {"dateOnAMonday",
         {"--effective-date", "06/02/2014", Report("dm01.xml")},
         "The effective date must be a Sunday.\n"},
        {"outputDirMissing",
         {"--output-dir", m_dir / "nowhere", Report("a006.xml")},
         "The output folder does not exist: " + (m_dir / "nowhere") + "\n"},
        {"outputDirIsAFile",
         {"--output-dir", Report("a006-file.xml"), Report("a006.xml")},
         "The output folder is not a folder: " + (m_dir / "reports/a006-file.xml") + "\n"},
    };
    for (const auto& stop : kStops) {
        const ProcessRun run = Convert(stop.arguments);
        EXPECT_EQ(run.nExit, 1) << stop.pszName;
        EXPECT_EQ(run.strOut, "") << stop.pszName;
        EXPECT_EQ(run.strErr, "tarvex-convert: " + stop.strErr) << stop.pszName;
        EXPECT_TRUE(test::ListFolder(Desktop()).empty()) << stop.pszName;
    }
}

#ifndef _WIN32
// A folder the system can't look into is not a missing one: the reason is
// the system's own.
TEST_F(ConvertCommand, AnOutputFolderThatCannotBeReachedSaysWhy) {
    std::filesystem::create_directory_symlink("loop", m_dir.Path() / "loop");
    std::filesystem::create_directories(m_dir.Path() / "closed/out");
    std::filesystem::permissions(m_dir.Path() / "closed", std::filesystem::perms::none);
    struct Case {
        std::string strFolder;
        std::string strReason;
    };
    std::vector<Case> cases = {{m_dir / "loop/out", "Too many levels of symbolic links"},
                               {m_dir / (std::string(300, 'x') + "/out"), "File name too long"}};
    // Root enters any folder.
    if (geteuid() != 0) cases.push_back({m_dir / "closed/out", "Permission denied"});
    for (const Case& unreachable : cases) {
        const ProcessRun run = Convert({"--output-dir", unreachable.strFolder, Report("a006.xml")});
        EXPECT_EQ(run.nExit, 1);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr, "tarvex-convert: The output folder cannot be reached (" + unreachable.strReason +
                                  "): " + unreachable.strFolder + "\n");
    }
    std::filesystem::permissions(m_dir.Path() / "closed", std::filesystem::perms::owner_all);
    EXPECT_TRUE(test::ListFolder(m_dir / "closed/out").empty());
}
#endif

// A name that would rewrite the terminal's line to read as success reaches
// it escaped. Windows allows no control characters in a file name, so there
// the report cannot exist; elsewhere it is a real report that is no XML.
TEST_F(ConvertCommand, ControlCharactersInPathsAreShownEscaped) {
    // On a terminal, ESC[2K erases the line, CR goes back to its start, the words then look like
    // the success message, and ESC[8m hides what follows.
    const std::string strName = "a006-\x1B[2K\rExport Complete.\x1B[8m.xml";
#ifdef _WIN32
    const std::string strReport = m_dir / ("reports/" + strName);
#else
    const std::string strReport = Report(strName, "not XML");
#endif
    // Only the beginning is compared, because the reason after the path differs: on Windows the
    // report does not exist, elsewhere it is no XML. Control characters appear as \x and two
    // capital hex digits, so CR becomes \x0D. In the folder case the name's own line feed is shown
    // as \x0A, and the real one after it ends the message.
    const struct {
        const char* pszName;
        std::vector<std::string> arguments;
        std::string strShown;  // how the path begins on stderr
    } kCases[] = {
        {"report",
         {strReport},
         "tarvex-convert: Cannot read the report file " + (m_dir / "reports/a006-") +
             "\\x1B[2K\\x0DExport Complete.\\x1B[8m.xml"},
        {"outputDir",
         {"--output-dir", m_dir / "\x1B]0;out\x07\n", Report("a006.xml")},
         "tarvex-convert: The output folder does not exist: " + (m_dir / "") + "\\x1B]0;out\\x07\\x0A\n"},
    };
    for (const auto& kase : kCases) {
        const ProcessRun run = Convert(kase.arguments);
        EXPECT_EQ(run.nExit, 1) << kase.pszName;
        EXPECT_EQ(run.strOut, "") << kase.pszName;
        // rfind with position 0 tries a match only at the start, so the result 0 means "begins
        // with".
        EXPECT_EQ(run.strErr.rfind(kase.strShown, 0), 0u) << kase.pszName << ": " << run.strErr;
        // The line feed is not in this list, since the message itself ends with one.
        for (const char chControl : {'\x1B', '\r', '\x07'})
            EXPECT_EQ(run.strErr.find(chControl), std::string::npos) << kase.pszName << ": " << run.strErr;
        EXPECT_TRUE(test::ListFolder(Desktop()).empty()) << kase.pszName;
    }
}

TEST_F(ConvertCommand, MalformedDatesAreToldTheForm) {
    // In turn: year first, a two-digit year, the right form but a day that does not exist, and
    // missing leading zeros. The report is a dd01 one because the text kinds never look at the
    // date.
    for (const char* pszDate : {"2026-12-20", "12/20/26", "02/30/2026", "1/5/2025"}) {
        const ProcessRun run = Convert({"--effective-date", pszDate, Report("dd01.xml")});
        EXPECT_EQ(run.nExit, 1) << pszDate;
        EXPECT_EQ(run.strErr,
                  "tarvex-convert: The effective date must be written MM/DD/YYYY, for example 12/20/2026.\n")
            << pszDate;
    }
    EXPECT_TRUE(test::ListFolder(Desktop()).empty());
}

TEST_F(ConvertCommand, DateIsIgnoredForTextKinds) {
    // The same value would stop a dm01 or dd01 report; a006 writes no date, so it is not even
    // checked for form.
    const ProcessRun run = Convert({"--effective-date", "garbage", Report("a006.xml")});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
}

TEST_F(ConvertCommand, NoDesktopFolder) {
    // The reason stands between the message and the advice.
    const auto noDesktop = [](const std::string& strReason) {
        // The reason must bring its own full stop; only the spaces around it are added here.
        return "tarvex-convert: Cannot determine desktop folder. " + strReason + " Pass --output-dir DIR.\n";
    };
    // A relative desktop would be a folder under the working folder: there is one of that name.
    std::filesystem::create_directories(m_dir.Path() / "reports/Schreibtisch");
#ifdef _WIN32
    m_desktop.reset();
    m_desktop = std::make_unique<test::ShellDesktopFolder>("Schreibtisch");
    ProcessRun run = Convert({Report("a006.xml")});
    EXPECT_EQ(run.nExit, 1);
    // The shell makes what it can of a relative name.
    EXPECT_EQ(run.strErr.rfind("tarvex-convert: Cannot determine desktop folder. The desktop folder ", 0), 0u)
        << run.strErr;
    EXPECT_TRUE(test::ListFolder(m_dir / "reports/Schreibtisch").empty());

    // A desktop folder that does not exist.
    const std::string strGone = PathText(m_dir.Path() / "home" / "gone");
    m_desktop.reset();
    m_desktop = std::make_unique<test::ShellDesktopFolder>(m_dir.Path() / "home" / "gone");
#else
    // Replaces the entry from SetUp with a relative one. It must be refused even though
    // reports/Schreibtisch exists, since the result would otherwise depend on where the converter
    // was started.
    test::WriteFileBytes(m_dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"Schreibtisch\"\n");
    ProcessRun run = Convert({Report("a006.xml")});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strErr, noDesktop("The desktop folder Schreibtisch is not an absolute path."));
    // A relative HOME, whose Desktop also exists under the working folder.
    std::filesystem::create_directories(m_dir.Path() / "reports/home/Desktop");
    // Calls RunConverter directly because Convert always passes the fixture's home. With HOME set
    // to "home", the settings are looked for in reports/home/.config, which does not exist, so the
    // fallback home/Desktop is what gets refused.
    run = RunConverter({Report("a006.xml")}, "home", m_dir / "reports");
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strErr, noDesktop("The desktop folder home/Desktop is not an absolute path."));
    EXPECT_TRUE(test::ListFolder(m_dir / "reports/Schreibtisch").empty());
    EXPECT_TRUE(test::ListFolder(m_dir / "reports/home/Desktop").empty());

    // Puts the absolute entry back before the folder is removed, so that the missing folder is the
    // only reason left. remove deletes a folder only when it is empty, which holds as no run here
    // has exported anything.
    test::WriteFileBytes(m_dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    std::filesystem::remove(Desktop());
    const std::string strGone = m_dir / "home/Schreibtisch";
#endif
    // Shared by both platforms: each branch has left the desktop pointing at strGone, a folder
    // that does not exist.
    run = Convert({Report("a006.xml")});
    EXPECT_EQ(run.nExit, 1);
    EXPECT_EQ(run.strErr, noDesktop("The desktop folder " + strGone + " does not exist."));
}

TEST_F(ConvertCommand, OptionValuesJoinedWithAnEqualsSign) {
    std::filesystem::create_directory(m_dir.Path() / "out");
    const ProcessRun run =
        Convert({"--output-dir=" + (m_dir / "out"), "--effective-date=06/01/2014", Report("dm01.xml")});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_EQ(test::ReadFileBytes(m_dir / "out/dm01price.xml"), kXmlOutput);
    // An empty value counts as a usage error with status 2, not as an empty path or a malformed
    // date. The message names the option without its equals sign: "--output-dir=" has 13
    // characters, and the first 12 are kept.
    for (const char* pszEmpty : {"--output-dir=", "--effective-date="}) {
        const ProcessRun empty = Convert({pszEmpty, Report("dm01.xml")});
        EXPECT_EQ(empty.nExit, 2) << pszEmpty;
        EXPECT_EQ(empty.strErr.rfind("tarvex-convert: " + std::string(pszEmpty, std::strlen(pszEmpty) - 1) +
                                         " needs a value\n",
                                     0),
                  0u)
            << empty.strErr;
    }
}

TEST_F(ConvertCommand, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> kUsageErrors = {{},
                                                                {"a.xml", "b.xml"},
                                                                {"--bogus", "a006.xml"},
                                                                {"a006.xml", "--output-dir"},
                                                                {"--help", "a006.xml"},
                                                                {"--output-dir", "x", "--output-dir", "y", "a006.xml"},
                                                                {"--output-dir=x", "--output-dir", "y", "a006.xml"},
                                                                {"--output-dir-x", "a006.xml"}};
    for (const auto& arguments : kUsageErrors) {
        const ProcessRun run = Convert(arguments);
        EXPECT_EQ(run.nExit, 2);
        EXPECT_EQ(run.strOut, "");
        EXPECT_EQ(run.strErr.rfind("tarvex-convert: ", 0), 0u) << run.strErr;
        EXPECT_NE(
            run.strErr.find(
                "usage: tarvex-convert [--check] [--quiet] [--output-dir DIR] [--effective-date MM/DD/YYYY] REPORT"),
            std::string::npos);
    }
}

TEST_F(ConvertCommand, HelpAndVersion) {
    const ProcessRun help = Convert({"--help"});
    EXPECT_EQ(help.nExit, 0);
    EXPECT_NE(help.strOut.find("usage: tarvex-convert"), std::string::npos);
    // Every code and file name of the kind table, and no dropping on a command line.
    for (const char* pszNamed : {"a006, a021, a005, dm01 or dd01",
                                 "a006price.txt, a021price.csv, a005price.csv, "
                                 "dm01price.xml or dd01price.xml",
                                 "For dm01 and dd01 give --effective-date"})
        EXPECT_NE(help.strOut.find(pszNamed), std::string::npos) << pszNamed << '\n' << help.strOut;
    EXPECT_EQ(help.strOut.find("rop"), std::string::npos) << help.strOut;
    EXPECT_NE(help.strOut.find("\nexit status:\n  0  the price file was written\n"), std::string::npos) << help.strOut;
    const ProcessRun version = Convert({"--version"});
    EXPECT_EQ(version.nExit, 0);
    EXPECT_EQ(version.strOut, "tarvex-convert " TARVEX_VERSION "\n");
}

// Error rows: the file is written whole, each row is told on stderr, the
// warning on stdout, and the status says not to send the file.
TEST_F(ConvertCommand, ErrorRowsExitThree) {
    const std::string strRows = test::ReportObject("prdnum1", "3&quot;11") + test::ReportObject("num11", "12,50") +
                                test::ReportObject("cusprdnum1", "707") + test::ReportObject("num11", "1.00") +
                                test::ReportObject("cusprdnum1", "808") +
                                test::ReportObject("cusprdnum1", "7&#10;&#x1B;[2J");
    const struct {
        const char* pszReport;
        const char* pszPriceFile;
        std::string strBytes;
        std::string strErr;
        int nErrorRows;
    } kKinds[] = {
        {"a006-week.xml", "a006price.txt", "707,12,50\r\n808,1.00\r\n7\r\n\x1B[2J,1.00\r\n",
         "tarvex-convert: row 1 (item 707): the amount \"12,50\" is not a number\n"
         "tarvex-convert: row 3 (item 7\\x0A\\x1B[2J): the item code holds a line feed and a character XML does not allow\n",
         2},
        {"a005-week.xml", "a005price.csv",
         "\"3\"11\",\"\",\"\",\"12,50\",\"\",=\"707\",\"\"\r\n\"3\"11\",\"\",\"\",\"1.00\",\"\",=\"808\",\"\"\r\n"
         "\"3\"11\",\"\",\"\",\"1.00\",\"\",=\"7\r\n\x1B[2J\",\"\"\r\n",
         "tarvex-convert: row 1 (item 707): the order code holds a double quote; the amount \"12,50\" is not a number\n"
         "tarvex-convert: row 2 (item 808): the order code holds a double quote\n"
         "tarvex-convert: row 3 (item 7\\x0A\\x1B[2J): the order code holds a double quote; "
         "the item code holds a line feed and a character XML does not allow\n",
         3},
    };
    for (const auto& kind : kKinds) {
        const ProcessRun run = Convert({Report(kind.pszReport, test::ReportWithObjects(strRows))});
        EXPECT_EQ(run.nExit, 3) << kind.pszReport;
        EXPECT_EQ(run.strOut, test::ErrorRowsMessage(kind.nErrorRows) + "\n") << kind.pszReport;
        EXPECT_EQ(run.strErr, kind.strErr) << kind.pszReport;
        EXPECT_EQ(test::ReadFileBytes(Desktop() + "/" + kind.pszPriceFile), kind.strBytes) << kind.pszReport;
    }

    const ProcessRun xml =
        Convert({"--effective-date", "06/01/2014", Report("dm01-week.xml", test::ReportWithObjects(strRows))});
    EXPECT_EQ(xml.nExit, 3);
    EXPECT_EQ(xml.strOut, test::ErrorRowsMessage(2) + "\n");
    // Each XML row consumes the order code and the amount it writes.
    EXPECT_EQ(xml.strErr,
              "tarvex-convert: row 1 (item 707): the amount \"12,50\" is not a number\n"
              "tarvex-convert: row 3 (item 7\\x0A\\x1B[2J): the item code holds a character XML does not allow; "
              "the amount is empty\n");
    EXPECT_NE(test::ReadFileBytes(Desktop() + "/dm01price.xml").find("itemcode=\"7&#x0A;&#x1B;[2J\""),
              std::string::npos);
}

// --check tells what a run would and writes nothing: every kind, clean and
// with error rows (the XML kinds' rows carry their values over as in a run),
// the dm01 report with no date, with an accepted and with a refused one.
TEST_F(ConvertCommand, CheckTellsWhatARunWouldAndWritesNothing) {
    const std::string strErrorRows = test::ReportWithObjects(
        test::ReportObject("prdnum1", "3&quot;11") + test::ReportObject("num11", "12,50") +
        test::ReportObject("cusprdnum1", "707") + test::ReportObject("num11", "1.00") +
        test::ReportObject("cusprdnum1", "808") + test::ReportObject("cusprdnum1", "7&#10;&#x1B;[2J"));
    const struct {
        const char* pszName;
        const char* pszReport;
        std::string strBytes;
        std::vector<std::string> dateOptions;
        int nExit;
    } kCases[] = {
        {"a006 clean", "a006-week.xml", kReport, {}, 0},
        {"a005 clean", "a005-week.xml", kReport, {}, 0},
        {"a021 clean", "a021-week.xml", kReport, {}, 0},
        {"dm01 clean, no date", "dm01-week.xml", kReport, {}, 0},
        {"dd01 clean, a Sunday", "dd01-week.xml", kReport, {"--effective-date", "06/01/2014"}, 0},
        {"a006 error rows", "a006-rows.xml", strErrorRows, {}, 3},
        {"a005 error rows", "a005-rows.xml", strErrorRows, {}, 3},
        {"dm01 error rows, no date", "dm01-rows.xml", strErrorRows, {}, 3},
        {"dm01 error rows, a Sunday", "dm01-rows.xml", strErrorRows, {"--effective-date", "06/01/2014"}, 3},
        {"dm01, a Monday", "dm01-week.xml", kReport, {"--effective-date", "06/02/2014"}, 1},
        {"no kind code", "week.xml", kReport, {}, 1},
        {"not a report", "a006-broken.xml", "<FormattedReport><FormattedAreaPair>", {}, 1},
    };
    const std::string strOlder = "older price file\r\n";
    for (const auto& check : kCases) {
        SCOPED_TRACE(check.pszName);
        std::filesystem::remove_all(Desktop());
        std::filesystem::create_directories(Desktop());
        for (const char* pszPriceFile : {"a006price.txt", "a005price.csv", "dm01price.xml", "dd01price.xml"})
            test::WriteFileBytes(Desktop() + "/" + pszPriceFile, strOlder);
        const std::string strReport = Report(check.pszReport, check.strBytes);
        std::vector<std::string> arguments = {"--check"};
        arguments.insert(arguments.end(), check.dateOptions.begin(), check.dateOptions.end());
        arguments.push_back(strReport);
        const ProcessRun checked = Convert(arguments);
        EXPECT_EQ(checked.nExit, check.nExit) << checked.strErr;
        // Nothing written: the older files as they were, and nothing beside them.
        EXPECT_EQ(test::ListFolder(Desktop()).size(), 4u);
        for (const char* pszPriceFile : {"a006price.txt", "a005price.csv", "dm01price.xml", "dd01price.xml"})
            EXPECT_EQ(test::ReadFileBytes(Desktop() + "/" + pszPriceFile), strOlder) << pszPriceFile;

        // What the run prints, given the date it needs.
        std::vector<std::string> runArguments = {"--effective-date", "06/01/2014"};
        if (!check.dateOptions.empty()) runArguments = check.dateOptions;
        runArguments.push_back(strReport);
        const ProcessRun run = Convert(runArguments);
        EXPECT_EQ(run.nExit, check.nExit) << run.strErr;
        EXPECT_EQ(checked.strErr, run.strErr);
        if (check.nExit == 1)
            EXPECT_EQ(checked.strOut, "");
        else
            EXPECT_EQ(checked.strOut, run.strOut + "Checked only: no price file was written.\n");
    }
}

TEST_F(ConvertCommand, CheckIsInTheHelpAndTakenOnce) {
    const ProcessRun help = Convert({"--help"});
    EXPECT_NE(help.strOut.find("usage: tarvex-convert [--check] "), std::string::npos) << help.strOut;
    EXPECT_NE(help.strOut.find("--check reads the report"), std::string::npos) << help.strOut;
    const ProcessRun twice = Convert({"--check", "--check", Report("a006-week.xml")});
    EXPECT_EQ(twice.nExit, 2);
    EXPECT_EQ(twice.strErr.rfind("tarvex-convert: --check is given twice\n", 0), 0u) << twice.strErr;
}

// Each outcome's streams, from the real program (or, for a failed folder
// sync, which no script can cause, from the converter's platform over a file
// system whose folder sync fails), are what StreamTable.h says.
TEST_F(ConvertCommand, StreamsCarryWhatTheTableSays) {
    const std::string strErrorRows =
        test::ReportWithObjects(test::ReportObject("num11", "12,50") + test::ReportObject("cusprdnum1", "707") +
                                test::ReportObject("num11", "1.00") + test::ReportObject("cusprdnum1", "808") +
                                test::ReportObject("num11", "x") + test::ReportObject("cusprdnum1", "909"));
    const std::map<std::string, std::vector<std::vector<std::string>>> kScenarios = {
        {"the price file was written", {{Report("a006-week.xml")}}},
        {"the price file was written with error rows", {{Report("a006-rows.xml", strErrorRows)}}},
        {"refused or stopped", {{Report("week.xml")}, {"--effective-date", "06/02/2014", Report("dm01-week.xml")}}},
        {"stopped for want of an effective date", {{Report("dm01-week.xml")}}},
        {"the command line was not understood", {{"--bogus"}, {}}},
        {"--check", {{"--check", Report("dm01-week.xml")}, {"--check", Report("a005-rows.xml", strErrorRows)}}},
        {"--help, --version", {{"--help"}, {"--version"}}},
    };
    // Told by other tests: the failed folder sync below, a stdout that takes
    // nothing in SignalsAndStreams.
    const std::set<std::string> kToldElsewhere = {"the price file was written, but its folder's sync failed",
                                                  "stdout closed, full or a pipe nobody reads"};
    for (const test::StreamRow& row : test::kStreamRows) {
        SCOPED_TRACE(row.pszOutcome);
        const auto scenarios = kScenarios.find(row.pszOutcome);
        if (scenarios == kScenarios.end()) {
            EXPECT_EQ(kToldElsewhere.count(row.pszOutcome), 1u) << "no scenario shows this row";
            continue;
        }
        for (const std::vector<std::string>& arguments : scenarios->second) {
            const ProcessRun run = Convert(arguments);
            EXPECT_TRUE(test::StreamMatchesCell(run.strOut, row.pszStdout)) << "stdout:\n" << run.strOut;
            EXPECT_TRUE(test::StreamMatchesCell(run.strErr, row.pszStderr)) << "stderr:\n" << run.strErr;
            if (std::isdigit(static_cast<unsigned char>(row.pszExit[0])) && row.pszExit[1] == '\0') {
                EXPECT_EQ(run.nExit, row.pszExit[0] - '0');
            }
        }
    }
}

#ifndef _WIN32
// The failed folder sync, told through the converter's own platform. (NTFS
// keeps the rename in its journal: Windows syncs no folder.)
TEST_F(ConvertCommand, AFailedFolderSyncIsToldAsTheTableSays) {
    const test::StreamRow& row = test::kStreamRows[1];
    ASSERT_EQ(std::string(row.pszOutcome), "the price file was written, but its folder's sync failed");
    class FolderSyncFails : public FileSystem {
    public:
        bool SyncFolder(const std::filesystem::path&) override {
            errno = EIO;
            return false;
        }
    } fileSystem;
    cli::StringOutput out, err;
    cli::CliPlatform platform(
        out, err, [this] { return DesktopFolderLookup::Check(Desktop()); }, std::nullopt);
    EXPECT_EQ(HandleDroppedFiles({Report("a006-week.xml")}, platform, fileSystem), ConversionOutcome::Completed);
    EXPECT_TRUE(test::StreamMatchesCell(out.Text(), row.pszStdout)) << "stdout:\n" << out.Text();
    EXPECT_TRUE(test::StreamMatchesCell(err.Text(), row.pszStderr)) << "stderr:\n" << err.Text();
}
#endif

TEST_F(ConvertCommand, DashDashEndsOptions) {
    // The "--" must be taken neither as an unknown option nor as a second report; either would end
    // with status 2.
    const ProcessRun run = Convert({"--", Report("-a006.xml")});
    EXPECT_EQ(run.nExit, 0) << run.strErr;
}

// The README's first commands, run as written from the top of a clone: each
// example report gives the price file kept beside the test data.
TEST_F(ConvertCommand, ExamplesConvertAsTheReadmeShows) {
    const struct {
        const char* pszReport;
        const char* pszPriceFile;
    } kExamples[] = {
        {"a006-report.xml", "a006price.txt"},
        {"a021-report.xml", "a021price.csv"},
        {"dm01-report.xml", "dm01price.xml"},
    };
    std::vector<std::string> examples;
    for (const auto& example : kExamples) examples.push_back(example.pszReport);
    // Compares names and order, so a new example needs its row at the place where ListFolder
    // reports it.
    EXPECT_EQ(test::ListFolder(TARVEX_SOURCE_DIR "/examples"), examples) << "every example needs a row here";
    // The kind is searched in the whole path: in a clone whose folders hold a
    // kind code the README's commands give that kind, as they should.
    if (DetectPriceFileKind(std::filesystem::path(TARVEX_SOURCE_DIR)) != PriceFileKind::KIND_NONE)
        GTEST_SKIP() << "the clone's path holds a kind code: " << TARVEX_SOURCE_DIR;

    // The results go to the temporary folder, so the run leaves no price files in the source tree.
    const std::string strOut = m_dir / "out";
    std::filesystem::create_directory(strOut);
    for (const auto& example : kExamples) {
        // The working folder is the top of the source tree, which is what lets "examples/..."
        // resolve. The options come after the report here, an order the converter must accept too.
        const ProcessRun run = RunConverter({std::string("examples/") + example.pszReport, "--output-dir", strOut,
                                             "--effective-date", "06/01/2014"},
                                            Home(), TARVEX_SOURCE_DIR);
        // Clean examples: every row fits its form, so the run completes without error rows.
        EXPECT_EQ(run.nExit, 0) << example.pszReport << run.strErr;
        EXPECT_EQ(run.strOut, "Export Complete.\nEntries written to price file: 3.\n") << example.pszReport;
        EXPECT_EQ(run.strErr, "") << example.pszReport;
        EXPECT_EQ(test::ReadFileBytes(strOut + "/" + example.pszPriceFile),
                  test::ReadFileBytes(std::string(TARVEX_TEST_DATA_DIR "/examples/") + example.pszPriceFile))
            << example.pszReport;
    }
    EXPECT_TRUE(test::ListFolder(Desktop()).empty());
}

}  // namespace
}  // namespace tarvex
