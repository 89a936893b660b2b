// The converter's progress line: nothing for a run under a second, then one
// line on stderr written over itself, new when its percentage changes and a
// few times a second otherwise, wiped before any message; only on a
// terminal, and never with --quiet.

#include "CliPlatform.h"
#include "ConvertCommand.h"
#include "OneItemReport.h"
#include "ProgressLine.h"
#include "SlowReportSource.h"
#include "TestSupport.h"
#include "run/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace tarvex::cli {
namespace {

using namespace std::chrono_literals;

ConversionProgress After(std::chrono::milliseconds working, std::uint64_t nRead, std::uint64_t nTotal = 200'000'000) {
    ConversionProgress progress;
    progress.working = working;
    progress.nBytesRead = nRead;
    progress.nBytesTotal = nTotal;
    return progress;
}

TEST(ProgressLine, ShowsFromASecondOnAndWritesItselfOver) {
    struct Step {
        const char* pszWhat;
        ConversionProgress progress;
        std::string strWritten;  // what this step adds to stderr
    };
    const std::string kPrefix = "\rtarvex-convert: ";
    const Step kSteps[] = {
        {"under a second: nothing", After(990ms, 20'000'000), ""},
        {"a second: the line", After(1000ms, 40'000'000), kPrefix + "20% of the report read (40 of 200 MB)"},
        {"more bytes soon after: not yet", After(1100ms, 41'000'000), ""},
        {"more bytes a while after", After(1250ms, 41'500'000), kPrefix + "20% of the report read (41 of 200 MB)"},
        {"a new percentage at once", After(1260ms, 44'000'000), kPrefix + "22% of the report read (44 of 200 MB)"},
        {"all read", After(1300ms, 200'000'000), kPrefix + "100% of the report read (200 of 200 MB)"},
    };
    StringOutput err;
    ProgressLine line(err);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.pszWhat);
        const std::string strBefore = err.Text();
        line.Show(step.progress);
        EXPECT_EQ(err.Text().substr(strBefore.size()), step.strWritten);
    }
    // Wiped, once.
    const std::string strBefore = err.Text();
    line.Clear();
    line.Clear();
    const std::size_t nLength = std::string("tarvex-convert: 100% of the report read (200 of 200 MB)").size();
    EXPECT_EQ(err.Text().substr(strBefore.size()), "\r" + std::string(nLength, ' ') + "\r");
}

// The report's size in a few digits, whatever its size.
TEST(ProgressLine, TellsTheSizeInAUnitThatFitsIt) {
    const struct {
        std::uint64_t nRead, nTotal;
        const char* pszText;
    } kSizes[] = {
        {450, 900, "50% of the report read (450 of 900 bytes)"},
        {9'000, 9'999, "90% of the report read (9000 of 9999 bytes)"},
        {5'000, 10'000, "50% of the report read (5 of 10 kB)"},
        {9'999'999, 9'999'999, "100% of the report read (9999 of 9999 kB)"},
        {1'000'000, 10'000'000, "10% of the report read (1 of 10 MB)"},
    };
    for (const auto& size : kSizes)
        EXPECT_EQ(DescribeProgress(After(1000ms, size.nRead, size.nTotal)), size.pszText) << size.nTotal;
}

TEST(ProgressLine, AShorterLineBlanksWhatTheLongerLeft) {
    StringOutput err;
    ProgressLine line(err);
    line.Show(After(1000ms, 995'000, 1'000'000));
    line.Show(After(1500ms, 2'000'000, 50'000'000));  // a report read again from its start
    EXPECT_EQ(err.Text(),
              "\rtarvex-convert: 99% of the report read (995 of 1000 kB)"
              "\rtarvex-convert: 4% of the report read (2 of 50 MB)     ");
}

TEST(ProgressLine, IsWipedBeforeTheMessage) {
    StringOutput out, err;
    ProgressLine line(err);
    CliPlatform platform(
        out, err, [] { return DesktopFolderLookup::NotNamed(); }, std::nullopt, &line);
    EXPECT_EQ(platform.ReportProgress(After(2s, 100'000'000)), ProgressAnswer::Continue);
    platform.ShowMessage(MakeMessage(messages::kOutputOpenFailed));
    const std::string strLine = "tarvex-convert: 50% of the report read (100 of 200 MB)";
    EXPECT_EQ(err.Text(), "\r" + strLine + "\r" + std::string(strLine.size(), ' ') +
                              "\rtarvex-convert: Failed to Open Output file.\n");
}

TEST(ProgressLine, AShortRunOnATerminalAndAQuietOneShowNone) {
    test::TempDir dir;
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::OneItemReport());
    const auto noDesktop = [] { return DesktopFolderLookup::NotNamed(); };
    for (const bool bQuiet : {false, true}) {
        std::vector<std::string> arguments{"--output-dir", dir.Path().string(), strReport};
        if (bQuiet) arguments.insert(arguments.begin(), "--quiet");
        StringOutput out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err, noDesktop, ErrStream::Terminal), kExitCompleted) << err.Text();
        EXPECT_EQ(out.Text(), "Export Complete.\nEntries written to price file: 1.\n");
        EXPECT_EQ(err.Text(), "");
    }
}

// A report read slowly enough for the line: about 1.4 s.
TEST(ProgressLine, ALongRunShowsItOnATerminalUnlessQuiet) {
    struct Case {
        const char* pszWhat;
        ErrStream errStream;
        bool bQuiet;
        bool bLineShown;
    };
    const Case kCases[] = {
        {"a terminal", ErrStream::Terminal, false, true},
        {"a terminal, --quiet", ErrStream::Terminal, true, false},
        {"a pipe", ErrStream::NotTerminal, false, false},
    };
    test::TempDir dir;
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::OneItemReport());
    const ConversionSeams slow = test::SlowReports(test::OneItemReport().size() / 35 + 1, 40ms);
    const auto noDesktop = [] { return DesktopFolderLookup::NotNamed(); };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        std::vector<std::string> arguments{"--output-dir", dir.Path().string(), strReport};
        if (c.bQuiet) arguments.insert(arguments.begin(), "--quiet");
        StringOutput out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err, noDesktop, c.errStream, slow), kExitCompleted) << err.Text();
        EXPECT_EQ(out.Text(), "Export Complete.\nEntries written to price file: 1.\n");
        if (!c.bLineShown) {
            EXPECT_EQ(err.Text(), "");
            continue;
        }
        // The line, then blanks over it at the end.
        const std::string strErr = err.Text();
        EXPECT_EQ(strErr.rfind("\rtarvex-convert: ", 0), 0u) << strErr;
        EXPECT_NE(strErr.find("% of the report read ("), std::string::npos) << strErr;
        const std::size_t nWipe = strErr.rfind(')');
        ASSERT_NE(nWipe, std::string::npos) << strErr;
        EXPECT_EQ(strErr.substr(nWipe + 1, 1), "\r") << strErr;
        EXPECT_EQ(strErr.back(), '\r') << strErr;
        EXPECT_EQ(strErr.find_first_not_of(' ', nWipe + 2), strErr.size() - 1) << strErr;
    }
}

}  // namespace
}  // namespace tarvex::cli
