// A console event (Ctrl+C, a closed console) ends the converter with
// 0xC000013A and changes nothing, until the price file takes its place: from
// then on the run is done and ends with its own status.

#include "TestSupport.h"
#include "files/TemporaryFileCleanup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tarvex {
namespace {

constexpr unsigned kInterrupted = 0xC000013A;

enum class EventAt {
    Replace,     // the file is taking the older one's place
    FolderSync,  // in place, its folder not yet synced
};

// Meets the console event at a chosen step, as the converter's handler does
// from a thread of its own; failAt makes a call fail as well.
class EventAtStep : public test::FailingFileSystem {
public:
    EventAtStep(EventAt at, Step failAt) : FailingFileSystem(failAt), m_at(at) { bNamedTemporaryFiles = true; }
    bool Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (m_at == EventAt::Replace) EndProcessWithoutTemporaryFiles(kInterrupted);
        return FailingFileSystem::Replace(pFile, from, to);
    }
    bool SyncFolder(const std::filesystem::path& folder) override {
        if (m_at == EventAt::FolderSync) EndProcessWithoutTemporaryFiles(kInterrupted);
        return FailingFileSystem::SyncFolder(folder);
    }

private:
    EventAt m_at;
};

struct EventCase {
    const char* pszName;
    EventAt at;
    test::FailingFileSystem::Step failAt;
    bool bEndsInterrupted;  // else the run ends with its own status: the new file in place
};

const EventCase kEventCases[] = {
    {"whileReplacing", EventAt::Replace, test::FailingFileSystem::Step::None, false},
    {"beforeTheFolderSync", EventAt::FolderSync, test::FailingFileSystem::Step::None, false},
    {"whileAReplaceFails", EventAt::Replace, test::FailingFileSystem::Step::Replace, true},
};

void PrintTo(const EventCase& value, std::ostream* pStream) { *pStream << value.pszName; }

class ConsoleEventDeathTest : public testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEventDeathTest, EndsTheRunAsInterruptedOnlyUntilTheFileIsInPlace) {
    const EventCase& eventCase = GetParam();
    // The death test's child runs this body again from the start: the
    // folder is one both find.
    const std::filesystem::path folder = test::TestRoot() / (std::string("console-event-") + eventCase.pszName);
    std::filesystem::remove_all(folder);
    const std::filesystem::path desktop = folder / "Desktop";
    std::filesystem::create_directories(desktop);
    test::WriteFileBytes(desktop / "a006price.txt", "older");
    const std::string strReport = (folder / "a006.xml").string();
    test::WriteFileBytes(strReport, test::ReportWithObjects(test::ReportObject("num11", "1.00") +
                                                            test::ReportObject("cusprdnum1", "707")));
    const auto convert = [&] {
        EventAtStep fileSystem(eventCase.at, eventCase.failAt);
        test::FakePlatform platform;
        platform.desktop = desktop;
        const bool bCompleted = RunPriceConversion(strReport, platform, fileSystem) == ConversionOutcome::Completed;
        std::exit(bCompleted && platform.messages.back().strText == test::CompletionMessage(1) ? 0 : 1);
    };
    const int nExpected = eventCase.bEndsInterrupted ? static_cast<int>(kInterrupted) : 0;
    EXPECT_EXIT(convert(), testing::ExitedWithCode(nExpected), "");
    EXPECT_EQ(test::ReadFileBytes(desktop / "a006price.txt"), eventCase.bEndsInterrupted ? "older" : "707,1.00\r\n");
    EXPECT_EQ(test::ListFolder(desktop), std::vector<std::string>{"a006price.txt"});
    std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEventDeathTest, testing::ValuesIn(kEventCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex
