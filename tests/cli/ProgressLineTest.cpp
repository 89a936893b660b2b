// The converter's progress line: nothing for a run under a second, then one
// line on stderr written over itself, new when its percentage changes and a
// few times a second otherwise, wiped before any message; only on a
// terminal, and never with --quiet.

#include "CliPlatform.h"
#include "ConvertCommand.h"
#include "OneItemReport.h"
#include "ProgressLine.h"
#include "TestSupport.h"
#include "run/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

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
        {"more bytes a while after", After(1250ms, 42'000'000), kPrefix + "21% of the report read (42 of 200 MB)"},
        {"a new percentage at once", After(1260ms, 44'000'000), kPrefix + "22% of the report read (44 of 200 MB)"},
        {"all read", After(1300ms, 200'000'000), kPrefix + "100% of the report read (200 of 200 MB)"},
    };
    std::ostringstream err;
    ProgressLine line(err);
    for (const Step& step : kSteps) {
        SCOPED_TRACE(step.pszWhat);
        const std::string strBefore = err.str();
        line.Show(step.progress);
        EXPECT_EQ(err.str().substr(strBefore.size()), step.strWritten);
    }
    // Wiped, once.
    const std::string strBefore = err.str();
    line.Clear();
    line.Clear();
    const std::size_t nLength = std::string("tarvex-convert: 100% of the report read (200 of 200 MB)").size();
    EXPECT_EQ(err.str().substr(strBefore.size()), "\r" + std::string(nLength, ' ') + "\r");
}

TEST(ProgressLine, AShorterLineBlanksWhatTheLongerLeft) {
    std::ostringstream err;
    ProgressLine line(err);
    line.Show(After(1000ms, 995'000, 1'000'000));
    line.Show(After(1500ms, 2'000'000, 50'000'000));  // a report read again from its start
    EXPECT_EQ(err.str(),
              "\rtarvex-convert: 99% of the report read (995 of 1000 kB)"
              "\rtarvex-convert: 4% of the report read (2 of 50 MB)     ");
}

TEST(ProgressLine, IsWipedBeforeTheMessage) {
    std::ostringstream out, err;
    ProgressLine line(err);
    CliPlatform platform(
        out, err, [] { return DesktopFolderLookup::NotNamed(); }, std::nullopt, &line);
    EXPECT_EQ(platform.ReportProgress(After(2s, 100'000'000)), ProgressAnswer::Continue);
    platform.ShowMessage(MakeMessage(messages::kOutputOpenFailed));
    const std::string strLine = "tarvex-convert: 50% of the report read (100 of 200 MB)";
    EXPECT_EQ(err.str(), "\r" + strLine + "\r" + std::string(strLine.size(), ' ') +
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
        std::ostringstream out, err;
        EXPECT_EQ(RunConvertCommand(arguments, out, err, noDesktop, ErrStream::Terminal), kExitCompleted) << err.str();
        EXPECT_EQ(out.str(), "Export Complete.\nEntries written to price file: 1.\n");
        EXPECT_EQ(err.str(), "");
    }
}

}  // namespace
}  // namespace tarvex::cli
