// A long run tells its platform how far it has read, seldom enough to cost
// nothing, and stops when the platform asks it to: the older price file
// stays as it was, no temporary file is left, and an XML kind stopped while
// reading never asks the date.

#include "OneItemReport.h"
#include "SlowReportSource.h"
#include "TestSupport.h"
#include "run/ConversionProgress.h"
#include "run/PriceConversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Records every progress it is told and answers as the test says.
class ProgressPlatform : public test::FakePlatform {
public:
    std::vector<ConversionProgress> told;
    std::function<ProgressAnswer(const ConversionProgress&)> answer;

    ProgressAnswer ReportProgress(const ConversionProgress& progress) override {
        told.push_back(progress);
        return answer ? answer(progress) : ProgressAnswer::Continue;
    }
};

class RunProgressTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_desktop);
        m_platform.desktop = m_desktop;
        m_platform.effectiveDate = CalendarDate{2014, 6, 1};
    }
    std::filesystem::path Report(const std::string& strName, const std::string& strBytes) const {
        test::WriteFileBytes(m_dir.Path() / strName, strBytes);
        return m_dir.Path() / strName;
    }

    test::TempDir m_dir;
    const std::filesystem::path m_desktop = m_dir.Path() / "Desktop";
    ProgressPlatform m_platform;
};

TEST_F(RunProgressTest, ASlowReportIsToldAsItIsReadAtMostEveryFewMilliseconds) {
    const std::string strReport = test::ReportOfItems(300);
    const std::filesystem::path report = Report("a006.xml", strReport);
    // About 150 reads of 2 ms each.
    const ConversionSeams seams = test::SlowReports(strReport.size() / 150 + 1, 2ms);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(HandleDroppedFiles({report}, m_platform, seams), ConversionOutcome::Completed);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(m_platform.messages.back().strText, test::CompletionMessage(300));

    const std::vector<ConversionProgress>& told = m_platform.told;
    ASSERT_GE(told.size(), 10u);
    // At most once an interval, however long a read takes on a busy machine.
    EXPECT_LE(told.size(), std::size_t(elapsed / (kProgressInterval - 1ms)) + 1);
    for (std::size_t i = 0; i < told.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(told[i].nBytesTotal, strReport.size());
        EXPECT_LE(told[i].nBytesRead, told[i].nBytesTotal);
        if (i == 0) continue;
        EXPECT_GE(told[i].nBytesRead, told[i - 1].nBytesRead);
        // Whole milliseconds of times at least 5 ms apart.
        EXPECT_GE(told[i].working - told[i - 1].working, kProgressInterval - 1ms);
    }
    EXPECT_GT(told.back().nBytesRead, strReport.size() / 2);
    EXPECT_GE(told.back().PartRead(1000), 500);
}

struct StoppedKind {
    const char* pszReport;
    const char* pszPriceFile;
};

TEST_F(RunProgressTest, AStopAskedWhileReadingLeavesTheOlderFileAndAsksNoDate) {
    const std::string strReport = test::ReportOfItems(200);
    for (const StoppedKind kind : {StoppedKind{"a006.xml", "a006price.txt"}, StoppedKind{"a021.xml", "a021price.csv"},
                                   StoppedKind{"dm01.xml", "dm01price.xml"}}) {
        SCOPED_TRACE(kind.pszReport);
        std::filesystem::remove_all(m_desktop);
        std::filesystem::create_directory(m_desktop);
        test::WriteFileBytes(m_desktop / kind.pszPriceFile, "older\r\n");
        m_platform.messages.clear();
        m_platform.told.clear();
        m_platform.nDateRequests = 0;
        // Stopped once a part of the report is in.
        m_platform.answer = [](const ConversionProgress& progress) {
            return progress.PartRead(10) >= 2 ? ProgressAnswer::Stop : ProgressAnswer::Continue;
        };
        std::uint64_t nHandedOut = 0;
        const ConversionOutcome outcome =
            HandleDroppedFiles({Report(kind.pszReport, strReport)}, m_platform,
                               test::SlowReports(strReport.size() / 100 + 1, 1ms, &nHandedOut));
        EXPECT_EQ(outcome, ConversionOutcome::Stopped);
        ASSERT_EQ(m_platform.messages.size(), 1u);
        EXPECT_EQ(m_platform.messages[0].strText,
                  "The conversion was cancelled. No price file was created or changed.");
        EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Stop);
        EXPECT_EQ(m_platform.nDateRequests, 0);
        EXPECT_FALSE(m_platform.bEnded);
        // Stopped at the read after the answer: the rest of the report was never read.
        ASSERT_FALSE(m_platform.told.empty());
        EXPECT_LT(nHandedOut, strReport.size() / 2);
        EXPECT_EQ(test::ReadFileBytes(m_desktop / kind.pszPriceFile), "older\r\n");
        EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{kind.pszPriceFile});
    }
}

TEST_F(RunProgressTest, AStopAskedWhileAnXmlKindWritesItsRowsLeavesTheOlderFile) {
    // Rows enough for their writing after the date to take well over the interval.
    const std::filesystem::path report = Report("dd01.xml", test::ReportOfItems(60000));
    test::WriteFileBytes(m_desktop / "dd01price.xml", "older\r\n");
    bool bDateGiven = false;
    m_platform.onDateRequest = [&] { bDateGiven = true; };
    m_platform.answer = [&](const ConversionProgress&) {
        return bDateGiven ? ProgressAnswer::Stop : ProgressAnswer::Continue;
    };
    EXPECT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Stopped);
    EXPECT_EQ(m_platform.nDateRequests, 1);
    ASSERT_FALSE(m_platform.messages.empty());
    EXPECT_EQ(m_platform.messages.back().strText,
              "The conversion was cancelled. No price file was created or changed.");
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "dd01price.xml"), "older\r\n");
    EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"dd01price.xml"});
}

TEST_F(RunProgressTest, AContinuedRunWritesWhatAnUntoldRunWrites) {
    const std::string strReport = test::ReportOfItems(100);
    for (const char* pszReport : {"a006.xml", "dm01.xml"}) {
        SCOPED_TRACE(pszReport);
        const std::filesystem::path report = Report(pszReport, strReport);
        const std::string strPriceFile =
            std::string(pszReport).substr(0, 4) + (pszReport[0] == 'a' ? "price.txt" : "price.xml");
        ASSERT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Completed);
        const std::string strFast = test::ReadFileBytes(m_desktop / strPriceFile);
        m_platform.told.clear();
        ASSERT_EQ(HandleDroppedFiles({report}, m_platform, test::SlowReports(997, 1ms)), ConversionOutcome::Completed);
        EXPECT_FALSE(m_platform.told.empty());
        EXPECT_EQ(test::ReadFileBytes(m_desktop / strPriceFile), strFast);
    }
}

}  // namespace
}  // namespace tarvex
