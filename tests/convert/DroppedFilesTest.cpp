// What a front end hands the core: the one-file rule, relative paths, one run
// at a time, the run's boundary against exceptions, and a walk that depends on
// nothing an earlier run left behind.

#include "TestSupport.h"
#include "files/AtomicFileWriter.h"
#include "forms/XmlPriceRowWriter.h"
#include "reference/ReportDocumentWalk.h"
#include "report/ReportReader.h"
#include "run/PriceConversion.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <optional>
#include <stdexcept>

namespace tarvex {
namespace {

using test::ReportObject;
using test::ReportWithObjects;

// Two price and product number pairs, 23.75 for 10452 and 9.10 for 10460, which the walks below
// count as two entries.
const std::string kTwoItems = ReportWithObjects(ReportObject("num11", "23.75") + ReportObject("cusprdnum1", "10452") +
                                                ReportObject("num11", "9.10") + ReportObject("cusprdnum1", "10460"));

// Gives each test a fresh temporary folder with its own Desktop and a fake platform that records
// messages. The reports are written beside Desktop, not in it, so DesktopFiles lists just what a
// run produced.
class DroppedFiles : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(m_dir.Path() / "Desktop");
        m_platform.desktop = m_dir.Path() / "Desktop";
        // A Sunday, so the date rule accepts it and a test that doesn't touch the date can
        // complete.
        m_platform.effectiveDate = CalendarDate{2014, 6, 1};
    }
    // The file name matters as much as the content: a006.xml leads to a006price.txt, dm01.xml to
    // dm01price.xml.
    std::filesystem::path Report(const std::string& strName, const std::string& strBytes = kTwoItems) const {
        test::WriteFileBytes(m_dir / strName, strBytes);
        return m_dir.Path() / strName;
    }
    // Comparing the whole list at once also catches a message too many, not just a wrong one.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Message& message : m_platform.messages) texts.push_back(message.strText);
        return texts;
    }
    std::vector<std::string> DesktopFiles() const { return test::ListFolder(m_dir / "Desktop"); }

    test::TempDir m_dir;
    test::FakePlatform m_platform;
};

TEST_F(DroppedFiles, OnlyOneFileIsTaken) {
    const std::filesystem::path report = Report("a006.xml");
    // Both sides of the rule: no file, and two. The two are the same valid report, so the refusal
    // can only come from their number.
    for (const std::vector<std::filesystem::path>& paths :
         {std::vector<std::filesystem::path>{}, std::vector<std::filesystem::path>{report, report}}) {
        m_platform.messages.clear();
        EXPECT_EQ(HandleDroppedFiles(paths, m_platform), ConversionOutcome::Stopped);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Only Drag 1 file, please."});
        EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Refusal);
        EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Error);
    }
    EXPECT_TRUE(DesktopFiles().empty());
    m_platform.messages.clear();
    // The same report alone goes through, which shows that the refusals above were not about its
    // content.
    EXPECT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Completed);
    EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"a006price.txt"});
}

TEST_F(DroppedFiles, RelativePathIsMadeAbsoluteBeforeKindDetection) {
    std::filesystem::create_directory(m_dir.Path() / "a021");
    Report("a021/export.xml");
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path() / "a021");
    // The name export.xml says nothing about the kind of report; only the folder a021 does. The
    // result a021price.csv therefore needs the path resolved against the working folder first.
    const ConversionOutcome outcome = HandleDroppedFiles({"export.xml"}, m_platform);
    // The working folder belongs to the whole process, so it is put back before any check and
    // before the temporary folder is removed.
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome, ConversionOutcome::Completed) << Texts().front();
    EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"a021price.csv"});
}

TEST_F(DroppedFiles, RelativeDesktopFolderIsNoDesktop) {
    // Relative to the working folder, which holds a Desktop folder of that name.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.Path());
    m_platform.desktop = "Desktop";
    const ConversionOutcome outcome = HandleDroppedFiles({Report("a006.xml")}, m_platform);
    std::filesystem::current_path(previous);
    EXPECT_EQ(outcome, ConversionOutcome::Stopped);
    EXPECT_EQ(Texts(), std::vector<std::string>{
                           "Cannot determine desktop folder. The desktop folder Desktop is not an absolute path."});
    EXPECT_TRUE(DesktopFiles().empty());
}

#ifndef _WIN32
TEST_F(DroppedFiles, PathThatIsNoUtf8IsUsedAsTheSystemGivesIt) {
    const std::filesystem::path report = Report("dm01-\xE9t\xE9.xml");
    EXPECT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Completed) << Texts().front();
    EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"dm01price.xml"});
}
#endif

TEST_F(DroppedFiles, SecondRunDuringTheDateDialogIsRefused) {
    const std::filesystem::path second = Report("a006.xml");
    // One file, two files, and the run's own entry, all while the date is asked.
    std::vector<ConversionOutcome> nestedOutcomes;
    m_platform.onDateRequest = [&] {
        // If a nested run did get as far as the date, it would call this hook again; the check
        // stops that recursion.
        if (!nestedOutcomes.empty()) return;
        nestedOutcomes.push_back(HandleDroppedFiles({second}, m_platform));
        // Two files get the busy message here, not the one-file message, so the running conversion
        // is checked before the count.
        nestedOutcomes.push_back(HandleDroppedFiles({second, second}, m_platform));
        // Calling the inner entry directly shows that it refuses too, and not just
        // HandleDroppedFiles.
        nestedOutcomes.push_back(RunPriceConversion(second, m_platform));
    };
    EXPECT_EQ(HandleDroppedFiles({Report("dd01.xml")}, m_platform), ConversionOutcome::Completed);
    EXPECT_EQ(nestedOutcomes, std::vector<ConversionOutcome>(3, ConversionOutcome::Stopped));
    // The single request belongs to the outer run; the nested ones were turned away before asking.
    EXPECT_EQ(m_platform.nDateRequests, 1);
    // Three refusals arrive while the date is asked, then the outer run's completion. The
    // assertion also keeps the indexes below in range.
    ASSERT_EQ(m_platform.messages.size(), 4u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_platform.messages[i].strText, "A price file is still being made. Wait until it is finished.");
        EXPECT_EQ(m_platform.messages[i].meaning, MessageMeaning::Refusal);
    }
    EXPECT_EQ(m_platform.messages[3].meaning, MessageMeaning::Completion);
    EXPECT_EQ(DesktopFiles(), std::vector<std::string>{"dd01price.xml"});
    // Once the first run is over, the next one runs.
    m_platform.messages.clear();
    // The hook holds references to this test's locals and has done its work, so it is detached
    // before the next run.
    m_platform.onDateRequest = nullptr;
    EXPECT_EQ(HandleDroppedFiles({second}, m_platform), ConversionOutcome::Completed);
}

TEST_F(DroppedFiles, BrokenXmlReportIsRefusedWithoutTheCalendar) {
    EXPECT_EQ(HandleDroppedFiles({Report("dm01.xml", "<r><FormattedAreaPair>")}, m_platform),
              ConversionOutcome::Stopped);
    // The elements are never closed, and the report has to be rejected before the user is bothered
    // with a date.
    EXPECT_EQ(m_platform.nDateRequests, 0);
    ASSERT_EQ(m_platform.messages.size(), 1u);
    // rfind from position 0 is a prefix test; the parser's detail after the parenthesis is left
    // open.
    EXPECT_EQ(m_platform.messages[0].strText.rfind("Cannot read the report file: it is not well-formed XML (", 0), 0u);
    EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Stop);
}

// A file system whose writes throw, as no real one does.
class ThrowingFileSystem : public FileSystem {
public:
    // Only writing is replaced. The other operations stay those of FileSystem, so the exception
    // comes from the middle of making the price file.
    bool Write(std::FILE*, const char*, std::size_t) override { throw std::runtime_error("the disk said no"); }
};

TEST_F(DroppedFiles, ExceptionStopsTheRunWithNothingWritten) {
    // One report per output form, text and XML, as each must survive a throwing write.
    for (const char* pszReport : {"a006.xml", "dm01.xml"}) {
        m_platform.messages.clear();
        ThrowingFileSystem fileSystem;
        EXPECT_EQ(HandleDroppedFiles({Report(pszReport)}, m_platform, fileSystem), ConversionOutcome::Stopped);
        // The exception's own text ends the message, so it was caught inside the run and did not
        // reach the caller.
        EXPECT_EQ(Texts(), std::vector<std::string>{"The conversion failed and wrote nothing: the disk said no."});
        EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Stop);
        // Covers temporary files as well as the price file, since the folder has to be empty.
        EXPECT_TRUE(DesktopFiles().empty()) << pszReport;
    }
    // The run is free again afterwards.
    m_platform.messages.clear();
    EXPECT_EQ(HandleDroppedFiles({Report("a006.xml")}, m_platform), ConversionOutcome::Completed);
}

TEST_F(DroppedFiles, ReaderAfterAnXmlRunAndACancelledDateIsClean) {
    const std::filesystem::path report = Report("dm01.xml");
    // ASSERT_TRUE returns from the lambda alone, so a failed walk is recorded but the test goes on
    // after the call.
    auto walkAlone = [&] {
        ReportDocument document;
        ASSERT_TRUE(document.Load(report));
        std::int32_t nEntries = 0;
        // Without a row writer the walk just counts. The same document is then walked again with
        // one, so a walk must not use it up.
        EXPECT_TRUE(ParseReportDocument(document, nullptr, &nEntries));
        EXPECT_EQ(nEntries, 2);
        // A document of its own holds this walk's items and no earlier run's.
        AtomicFileWriter file(m_dir.Path() / "walk.xml");
        ASSERT_TRUE(file.Open());
        XmlPriceRowWriter rows(file, "06/01/2014");
        // Reset so that the second count can't pass on the first walk's value.
        nEntries = 0;
        EXPECT_TRUE(ParseReportDocument(document, &rows, &nEntries));
        EXPECT_EQ(nEntries, 2);
        // The document is ended before the commit, and the file is read back after it, when its
        // content is complete under its final name.
        ASSERT_TRUE(rows.EndDocument());
        ASSERT_TRUE(file.Commit());
        const std::string strWritten = test::ReadFileBytes(m_dir.Path() / "walk.xml");
        std::size_t nItems = 0;
        // The space after Item keeps longer tag names that begin the same way out of the count.
        for (std::size_t i = strWritten.find("<Item "); i != std::string::npos; i = strWritten.find("<Item ", i + 1))
            ++nItems;
        EXPECT_EQ(nItems, 2u);
        // The count is optional too: both pointers may be null.
        EXPECT_TRUE(ParseReportDocument(document, nullptr, nullptr));
    };
    ASSERT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Completed);
    walkAlone();
    // An empty date is how the fake platform plays a cancelled calendar. The run then stops
    // partway, and the second walk must find nothing of it.
    m_platform.effectiveDate.reset();
    ASSERT_EQ(HandleDroppedFiles({report}, m_platform), ConversionOutcome::Stopped);
    walkAlone();
}

}  // namespace
}  // namespace tarvex
