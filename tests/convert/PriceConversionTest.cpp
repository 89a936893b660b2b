// The conversion run: its outputs byte for byte, its stops, and that a price
// file is written whole or not at all.

#include "TestSupport.h"
#include "report/ReportByteSource.h"
#include "run/PriceConversion.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <new>

namespace tarvex {
namespace {

using test::ReportObject;
using test::ReportWithObjects;

// The default report of these tests. cusprdnum1 completes a row, so each item's other values come
// before it. The first item alone has a Text3 object, which makes the two rows differ in the XML
// document.
const std::string kTwoItems =
    ReportWithObjects(ReportObject("prdnum1", "883104") + ReportObject("Text3", "x") + ReportObject("num11", "23.75") +
                      ReportObject("cusprdnum1", "10452") + ReportObject("prdnum1", "883112") +
                      ReportObject("num11", "9.10") + ReportObject("cusprdnum1", "10460"));

// The whole document, with CR LF line ends and four spaces for each level. The Text3 object of the
// first item shows as receivingunitsize="1" and not as its text "x"; the second item has none and
// gets an empty attribute.
const std::string kTwoItemsXml =
    "<?xml version=\"1.0\" ?>\r\n"
    "<emsfile>\r\n"
    "    <Group groupname=\"Corrowvale Weekly Pricing\" supplier=\"815\">\r\n"
    "        <Item itemcode=\"10452\" recordtype=\"C\">\r\n"
    "            <Costs>\r\n"
    "                <Cost ordercode=\"883104\" receivingunitsize=\"1\" amount=\"23.75\" startdate=\"06/01/2014\" />\r\n"
    "            </Costs>\r\n"
    "        </Item>\r\n"
    "        <Item itemcode=\"10460\" recordtype=\"C\">\r\n"
    "            <Costs>\r\n"
    "                <Cost ordercode=\"883112\" receivingunitsize=\"\" amount=\"9.10\" startdate=\"06/01/2014\" />\r\n"
    "            </Costs>\r\n"
    "        </Item>\r\n"
    "    </Group>\r\n"
    "</emsfile>\r\n";

// Without rows the group closes itself and lacks the supplier attribute, so that attribute depends
// on there being a row.
const std::string kNoRowsXml =
    "<?xml version=\"1.0\" ?>\r\n"
    "<emsfile>\r\n"
    "    <Group groupname=\"Corrowvale Weekly Pricing\" />\r\n"
    "</emsfile>\r\n";

// The "-week" part of the report's name has no effect on the price file's name; the kind code
// alone goes into it.
TEST(XmlPriceOutput, TwoRowsGiveTheFifteenLineDocument) {
    const test::ConversionResult result = test::ConvertReport(kTwoItems, "dm01-week.xml");
    ASSERT_EQ(result.outcome, ConversionOutcome::Completed) << result.LastMessage();
    EXPECT_EQ(result.desktopFiles, std::vector<std::string>{"dm01price.xml"});
    EXPECT_EQ(result.output, kTwoItemsXml);
    ASSERT_EQ(result.messages.size(), 1u);
    // Spelled out in full here, whereas the other tests take the wording from
    // test::CompletionMessage, so this line holds the text itself in place.
    EXPECT_EQ(result.messages[0].strText, "Export Complete.\nEntries written to price file: 2.");
    EXPECT_EQ(result.messages[0].icon, MessageIcon::Information);
    EXPECT_TRUE(result.bEnded);
}

// A report whose sections hold no item is a successful run with a count of 0, unlike one whose
// root element is empty, which ReportWithAnEmptyRootIsRefusedBeforeTheDateIsAsked covers.
TEST(XmlPriceOutput, NoRowsGiveTheFourLineDocument) {
    const test::ConversionResult result = test::ConvertReport(ReportWithObjects(""), "dd01.xml");
    ASSERT_EQ(result.outcome, ConversionOutcome::Completed);
    EXPECT_EQ(result.output, kNoRowsXml);
    EXPECT_EQ(result.LastMessage(), test::CompletionMessage(0));
}

// A kind code in capitals is accepted too, and the price file's name still has it in lower case.
TEST(XmlPriceOutput, BothXmlKindsWriteTheSameDocument) {
    const test::ConversionResult dm01 = test::ConvertReport(kTwoItems, "DM01.xml");
    const test::ConversionResult dd01 = test::ConvertReport(kTwoItems, "DD01.xml");
    EXPECT_EQ(dm01.desktopFiles, std::vector<std::string>{"dm01price.xml"});
    EXPECT_EQ(dd01.desktopFiles, std::vector<std::string>{"dd01price.xml"});
    EXPECT_EQ(dm01.output, dd01.output);
}

// Two items follow a single set of values. In XML item A uses up the order code, amount and unit
// size, so B's cost line has them empty but keeps the start date, which belongs to the run and not
// to the row. The a021 file repeats the values for B.
TEST(XmlPriceOutput, RowsConsumeTheirValuesWhileTextRowsRepeatThem) {
    const std::string strReport =
        ReportWithObjects(ReportObject("prdnum1", "1") + ReportObject("num11", "2.00") + ReportObject("Text3", "") +
                          ReportObject("cusprdnum1", "A") + ReportObject("cusprdnum1", "B"));
    const test::ConversionResult xml = test::ConvertReport(strReport, "dm01.xml");
    ASSERT_TRUE(xml.output);
    // The Text3 object was sent with an empty text, so it is the object's presence that gives the
    // "1".
    EXPECT_NE(xml.output->find("<Cost ordercode=\"1\" receivingunitsize=\"1\" amount=\"2.00\""), std::string::npos);
    EXPECT_NE(xml.output->find("<Cost ordercode=\"\" receivingunitsize=\"\" amount=\"\" startdate=\"06/01/2014\" />"),
              std::string::npos);
    const test::ConversionResult csv = test::ConvertReport(strReport, "a021.xml");
    // Columns for which the report has no object are written as empty quoted values, so both rows
    // keep their seven columns.
    EXPECT_EQ(csv.output, "\"1\",\"\",\"\",\"2.00\",\"\",=\"A\",\"\"\r\n\"1\",\"\",\"\",\"2.00\",\"\",=\"B\",\"\"\r\n");
}

// The values are decoded on reading and escaped again on printing. A double quote inside a value
// switches the attribute to single quotes, as for the order code; an apostrophe alone leaves the
// double quotes in place, as for the item code.
TEST(XmlPriceOutput, ReservedCharactersInValuesAreEscaped) {
    const std::string strReport = ReportWithObjects(ReportObject("prdnum1", "say &quot;x&quot;") +
                                                    ReportObject("cusprdnum1", "A&amp;B&lt;C&gt;D&apos;"));
    const test::ConversionResult result = test::ConvertReport(strReport, "dm01.xml");
    ASSERT_TRUE(result.output);
    EXPECT_NE(result.output->find("<Item itemcode=\"A&amp;B&lt;C&gt;D&apos;\" recordtype=\"C\">"), std::string::npos);
    EXPECT_NE(result.output->find("<Cost ordercode='say &quot;x&quot;' "), std::string::npos);
}

TEST(XmlPriceOutput, EveryStartDateIsTheConfirmedDate) {
    const test::ConversionResult result = test::ConvertReport(kTwoItems, "dm01.xml", CalendarDate{2009, 7, 3});
    ASSERT_TRUE(result.output);
    EXPECT_EQ(result.output->find("06/01/2014"), std::string::npos);
    EXPECT_NE(result.output->find(
                  "startdate=\"07/03/2009\" />\r\n            </Costs>\r\n        </Item>\r\n    </Group>"),
              std::string::npos);
}

// A desktop and a report in a temporary folder, for runs that need more
// control than ConvertReport gives.
class ConversionRun : public testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so files and messages do not carry over
    // between tests. Within one test they do, and a second run has to clear what it checks again.
    void SetUp() override {
        std::filesystem::create_directory(m_dir.Path() / "Desktop");
        m_platform.desktop = Desktop();
        // A Sunday, because the date rule refuses other days. Resetting the value stands for a
        // cancelled date dialog.
        m_platform.effectiveDate = CalendarDate{2014, 6, 1};
    }
    std::string Desktop() const { return m_dir / "Desktop"; }
    std::string DesktopFile(const char* pszName) const { return Desktop() + "/" + pszName; }
    // Writes the report beside the Desktop folder and not in it, so that a listing of the desktop
    // shows nothing but what the run left there. A second call with the same name overwrites the
    // first report.
    std::string Report(const std::string& strName, const std::string& strBytes = kTwoItems) const {
        test::WriteFileBytes(m_dir / strName, strBytes);
        return m_dir / strName;
    }
    // Runs with the default file system. Tests that need a failing step or named temporary files
    // call RunPriceConversion themselves.
    ConversionOutcome Convert(const std::string& strPath) { return RunPriceConversion(strPath, m_platform); }
    // Messages pile up over runs, so a test that converts twice must clear them first or this
    // check fails. With no message it returns an empty text, so the caller's comparison fails
    // without reading past the end.
    std::string OnlyMessage() const {
        EXPECT_EQ(m_platform.messages.size(), 1u);
        return m_platform.messages.empty() ? "" : m_platform.messages.back().strText;
    }

    test::TempDir m_dir;
    test::FakePlatform m_platform;
};

// The name holds two codes in mixed case and neither is accepted, although the all-capital DM01
// is. The refusal comes before the date is asked for.
TEST_F(ConversionRun, PathWithoutKindCodeIsRefused) {
    EXPECT_EQ(Convert(Report("Dm01-dD01.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "Files names must start with a005, a006,a021,dm01,dd01");
    EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(m_platform.nDateRequests, 0);
    EXPECT_FALSE(m_platform.bEnded);
}

TEST_F(ConversionRun, NoDesktopFolder) {
    m_platform.desktop.reset();
    EXPECT_EQ(Convert(Report("a006.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "Cannot determine desktop folder. No desktop folder is set for this user.");
    m_platform.messages.clear();
    m_platform.desktop = m_dir / "gone";
    EXPECT_EQ(Convert(Report("a006.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(),
              "Cannot determine desktop folder. The desktop folder " + (m_dir / "gone") + " does not exist.");
}

// Cancelling is the user's choice, so the message has the information icon and not the error one.
// The second run in the same fixture shows that nothing left from the first gets in its way.
TEST_F(ConversionRun, CancelledDateWritesNothingAndTheNextRunWorks) {
    test::WriteFileBytes(DesktopFile("dm01price.xml"), "older");
    m_platform.effectiveDate.reset();
    EXPECT_EQ(Convert(Report("dm01.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "The effective date must be specified.  Process Stopped.");
    EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("dm01price.xml")), "older");
    // The listing also proves that no temporary file stayed behind, which reading the price file
    // alone would not show.
    EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"dm01price.xml"});

    m_platform.effectiveDate = CalendarDate{2014, 6, 1};
    m_platform.messages.clear();
    EXPECT_EQ(Convert(Report("dm01.xml")), ConversionOutcome::Completed);
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("dm01price.xml")), kTwoItemsXml);
}

// The run checks the date it is handed and does not rely on the dialog. 4 June 2014 is a Wednesday
// and gets the Sunday refusal; month 13 is no date at all and gets the one about the written form.
TEST_F(ConversionRun, DateTheRuleRefusesWritesNothing) {
    // A front end whose dialog let a Wednesday and a month 13 through.
    test::WriteFileBytes(DesktopFile("dd01price.xml"), "older");
    const struct {
        CalendarDate date;
        const char* pszRefusal;
    } kRefused[] = {
        {{2014, 6, 4}, "The effective date must be a Sunday."},
        {{2014, 13, 1}, "The effective date must be written MM/DD/YYYY, for example 12/20/2026."},
    };
    for (const auto& refused : kRefused) {
        m_platform.messages.clear();
        m_platform.effectiveDate = refused.date;
        EXPECT_EQ(Convert(Report("dd01.xml")), ConversionOutcome::Stopped);
        EXPECT_EQ(OnlyMessage(), refused.pszRefusal);
        EXPECT_EQ(m_platform.messages[0].meaning, MessageMeaning::Refusal);
        EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Error);
    }
    EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"dd01price.xml"});
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("dd01price.xml")), "older");
    EXPECT_FALSE(m_platform.bEnded);
}

// The reports named here do not exist. If the run opened the report before checking the target,
// the message would be about the missing report and not about the read-only file.
TEST_F(ConversionRun, ReadOnlyTargetIsRefusedBeforeTheReportIsRead) {
    for (const char* pszPriceFile : {"a006price.txt", "dm01price.xml"}) {
        SCOPED_TRACE(pszPriceFile);
        test::WriteFileBytes(DesktopFile(pszPriceFile), "older");
        std::filesystem::permissions(DesktopFile(pszPriceFile), std::filesystem::perms::owner_read);
        m_platform.messages.clear();
        // Keeps the kind code of the price file, so "a006price.txt" is matched by
        // "a006-not-there.xml" and the run aims at the protected file.
        const std::string strReport = std::string(pszPriceFile).substr(0, 4) + "-not-there.xml";
        EXPECT_EQ(Convert(m_dir / strReport), ConversionOutcome::Stopped);
        EXPECT_EQ(OnlyMessage(), "Failed to Open Output file. The existing file is read-only.");
        EXPECT_EQ(test::ReadFileBytes(DesktopFile(pszPriceFile)), "older");
    }
    EXPECT_EQ(m_platform.nDateRequests, 0);
}

TEST_F(ConversionRun, AFolderOfThePriceFilesNameIsRefusedAndLeftAlone) {
    std::filesystem::create_directory(DesktopFile("a006price.txt"));
    test::WriteFileBytes(DesktopFile("a006price.txt") + "/kept", "kept");
    EXPECT_EQ(Convert(m_dir / "a006-not-there.xml"), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "Failed to Open Output file. A folder or device of that name is in the way.");
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("a006price.txt") + "/kept"), "kept");
}

// Both inputs are well-formed, so the refusal is about content and not syntax: in the second, a
// comment and an empty FormattedAreaPair still count as nothing to read.
TEST_F(ConversionRun, ReportWithAnEmptyRootIsRefusedBeforeTheDateIsAsked) {
    test::WriteFileBytes(DesktopFile("dm01price.xml"), "older");
    for (const char* pszBytes : {"<r/>", "<r><!-- c --><FormattedAreaPair/></r>"}) {
        m_platform.messages.clear();
        EXPECT_EQ(Convert(Report("dm01.xml", pszBytes)), ConversionOutcome::Stopped);
        // rfind with position 0 tests whether the text begins with the prefix, leaving the end of
        // the message open.
        EXPECT_EQ(OnlyMessage().rfind("Cannot read the report file: its root element ", 0), 0u) << OnlyMessage();
    }
    EXPECT_EQ(m_platform.nDateRequests, 0);
    EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"dm01price.xml"});
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("dm01price.xml")), "older");
}

TEST_F(ConversionRun, DesktopFolderThatVanishedStopsEveryKind) {
    m_platform.desktop = m_dir / "gone";
    // Found, then gone before the price file is opened.
    m_platform.afterDesktopLookup = [&] { std::filesystem::remove(m_dir / "gone"); };
    std::filesystem::create_directory(m_dir / "gone");
    EXPECT_EQ(Convert(Report("a006.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(),
              "Failed to Open Output file. Cannot create a file in the output folder (No such file or directory).");
    m_platform.messages.clear();
    std::filesystem::create_directory(m_dir / "gone");
    EXPECT_EQ(Convert(Report("dm01.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(),
              "Failed to Open Output file. Cannot create a file in the output folder (No such file or directory).");
    EXPECT_EQ(m_platform.nDateRequests, 0);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "gone"));
}

// The report breaks off inside an element. Both older files are there from the start, so each run
// has one it could damage and the final listing covers the two together.
TEST_F(ConversionRun, UnreadableReportLeavesTheOlderFileAsItWas) {
    for (const char* pszName : {"a006price.txt", "dm01price.xml"}) test::WriteFileBytes(DesktopFile(pszName), "older");
    for (const char* pszReport : {"a006.xml", "dm01.xml"}) {
        m_platform.messages.clear();
        EXPECT_EQ(Convert(Report(pszReport, "<r><FormattedAreaPair>")), ConversionOutcome::Stopped);
        // The prefix stops at the opening bracket because the parser's own reason follows it.
        EXPECT_EQ(OnlyMessage().rfind("Cannot read the report file: it is not well-formed XML (", 0), 0u);
    }
    EXPECT_EQ(m_platform.nDateRequests, 0);  // a broken report never shows the calendar
    // The extra parentheses keep the comma between the two names from splitting the macro's
    // arguments, since braces do not protect it.
    EXPECT_EQ(test::ListFolder(Desktop()), (std::vector<std::string>{"a006price.txt", "dm01price.xml"}));
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("a006price.txt")), "older");
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("dm01price.xml")), "older");
}

#ifdef _WIN32
constexpr bool kUnnamedFilesExist = false;  // every temporary file there has a name from the start
#else
// Here a temporary file can be written without a name and linked into the folder at the end. That
// makes the Link step possible and changes which names the tests below expect to be recorded.
constexpr bool kUnnamedFilesExist = true;
#endif

TEST_F(ConversionRun, FailedWritesLeaveTheOlderFileAndNoTemporaryFile) {
    using Step = test::FailingFileSystem::Step;
    const struct {
        Step step;
        const char* pszMessage;  // the same for every kind
    } kFailures[] = {
        {Step::Create, "Failed to Open Output file. Cannot create a file in the output folder (Permission denied)."},
        {Step::Write, "Failed to write the price file: cannot write in the output folder (No space left on device)."},
        {Step::Sync, "Failed to write the price file: cannot write in the output folder (Input/output error)."},
        {Step::Link, "Failed to write the price file: cannot name the file in the output folder (Input/output error)."},
        {Step::Replace,
         "Failed to write the price file: cannot replace the file in the output folder (No such file or directory)."},
    };
    for (const bool bNamed : {false, true}) {
        for (const char* pszReport : {"a005.xml", "dd01.xml"}) {
            const bool bXml = pszReport[0] == 'd';
            const std::string strPriceFile = std::string(pszReport).substr(0, 4) + "price." + (bXml ? "xml" : "csv");
            const std::string strReport = Report(pszReport);
            for (const auto& failure : kFailures) {
                SCOPED_TRACE(std::string(pszReport) + (bNamed ? ", named" : ", unnamed") + ", step " +
                             std::to_string(static_cast<int>(failure.step)));
                test::WriteFileBytes(DesktopFile(strPriceFile.c_str()), "older");
                test::FailingFileSystem fileSystem(failure.step);
                fileSystem.bNamedTemporaryFiles = bNamed;
                m_platform.messages.clear();
                m_platform.bEnded = false;
                const ConversionOutcome outcome = RunPriceConversion(strReport, m_platform, fileSystem);
                EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{strPriceFile});
                if ((bNamed || !kUnnamedFilesExist) && failure.step == Step::Link) {
                    // A file named from the start is never linked: nothing fails.
                    EXPECT_EQ(outcome, ConversionOutcome::Completed);
                    EXPECT_NE(test::ReadFileBytes(DesktopFile(strPriceFile.c_str())), "older");
                    continue;
                }
                EXPECT_EQ(outcome, ConversionOutcome::Stopped);
                EXPECT_EQ(OnlyMessage(), failure.pszMessage);
                EXPECT_EQ(m_platform.messages[0].icon, MessageIcon::Error);
                EXPECT_FALSE(m_platform.bEnded);
                EXPECT_EQ(test::ReadFileBytes(DesktopFile(strPriceFile.c_str())), "older");
            }
            std::filesystem::remove(DesktopFile(strPriceFile.c_str()));
        }
    }
}

// The file is closed only once it is in place, synced: a failing close
// takes nothing from it.
TEST_F(ConversionRun, AFailedCloseAfterTheReplaceKeepsTheNewFile) {
    for (const bool bNamed : {false, true}) {
        for (const char* pszReport : {"a005.xml", "dd01.xml"}) {
            const bool bXml = pszReport[0] == 'd';
            const std::string strPriceFile = std::string(pszReport).substr(0, 4) + "price." + (bXml ? "xml" : "csv");
            SCOPED_TRACE(std::string(pszReport) + (bNamed ? ", named" : ", unnamed"));
            test::WriteFileBytes(DesktopFile(strPriceFile.c_str()), "older");
            test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::Close);
            fileSystem.bNamedTemporaryFiles = bNamed;
            m_platform.messages.clear();
            const ConversionOutcome outcome = RunPriceConversion(Report(pszReport), m_platform, fileSystem);
            EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{strPriceFile});
            EXPECT_EQ(outcome, ConversionOutcome::Completed);
            EXPECT_NE(test::ReadFileBytes(DesktopFile(strPriceFile.c_str())), "older");
            EXPECT_EQ(OnlyMessage(), test::CompletionMessage(2));
            std::filesystem::remove(DesktopFile(strPriceFile.c_str()));
        }
    }
}

TEST_F(ConversionRun, TheSystemsReasonFollowsTheOpenFailure) {
#ifndef _WIN32
    // The desktop is looked at before anything is opened.
    const std::filesystem::path tooLong = m_dir.Path() / std::string(300, 'd');
    m_platform.desktop = tooLong;
    EXPECT_EQ(Convert(Report("a006.xml")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "Cannot determine desktop folder. The desktop folder " + tooLong.string() +
                                 " cannot be reached (File name too long).");
    m_platform.desktop = Desktop();
    m_platform.messages.clear();
#endif
    test::FailingFileSystem readOnly(test::FailingFileSystem::Step::Create, EROFS);
    EXPECT_EQ(RunPriceConversion(Report("a006.xml"), m_platform, readOnly), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(),
              "Failed to Open Output file. Cannot create a file in the output folder (Read-only file system).");
}

// Memory that ran out somewhere in the run.
class OutOfMemoryAtWrite : public test::FailingFileSystem {
public:
    OutOfMemoryAtWrite() : FailingFileSystem(Step::None) {}
    bool Write(std::FILE*, const char*, std::size_t) override { throw std::bad_alloc(); }
};

#ifndef _WIN32
// Makes the nFailAt-th look at the open report's status fail with EIO.
class ReportStatusFails {
public:
    explicit ReportStatusFails(int nFailAt) : m_pfnSaved(ReportFileStatus()) {
        s_nLeft = nFailAt;
        ReportFileStatus() = [](int nFd, struct stat* pInfo) {
            if (--s_nLeft == 0) {
                errno = EIO;
                return -1;
            }
            return ::fstat(nFd, pInfo);
        };
    }
    ~ReportStatusFails() { ReportFileStatus() = m_pfnSaved; }

private:
    static inline int s_nLeft = 0;
    ReportFileStatusCall m_pfnSaved;
};
#endif

// The reason is the cause, and the command line's text names the report.
TEST_F(ConversionRun, AReportThatCannotBeReadIsToldItsCause) {
    const std::string strReport = Report("a006.xml");
    const auto told = [&](const std::string& strReason) {
        EXPECT_EQ(OnlyMessage(), "Cannot read the report file: " + strReason + ".");
        EXPECT_EQ(m_platform.messages.back().strCommandLineText,
                  "Cannot read the report file " + strReport + ": " + strReason + ".");
        EXPECT_TRUE(test::ListFolder(Desktop()).empty());
        m_platform.messages.clear();
    };
    OutOfMemoryAtWrite outOfMemory;
    EXPECT_EQ(RunPriceConversion(strReport, m_platform, outOfMemory), ConversionOutcome::Stopped);
    told("there is not enough memory to convert it");
#ifndef _WIN32
    for (const int nFailAt : {1, 2}) {  // at the opening, at the end
        SCOPED_TRACE(nFailAt);
        const ReportStatusFails failing(nFailAt);
        EXPECT_EQ(Convert(strReport), ConversionOutcome::Stopped);
        told("it cannot be read (Input/output error)");
    }
#endif
}

#ifndef _WIN32
// A symbolic link of the price file's name is replaced by the price file;
// what it points to, outside the desktop, is neither read nor written.
TEST_F(ConversionRun, ALinkOfThePriceFilesNameIsReplacedAndWhatItNamesLeftAlone) {
    namespace fs = std::filesystem;
    const fs::path elsewhere = m_dir.Path() / "elsewhere";
    fs::create_directory(elsewhere);
    test::WriteFileBytes(elsewhere / "writable.txt", "outside");
    test::WriteFileBytes(elsewhere / "read-only.txt", "outside");
    fs::permissions(elsewhere / "read-only.txt", fs::perms::owner_read);
    const struct {
        const char* pszName;
        fs::path linkTarget;
    } kLinks[] = {
        {"toAFile", elsewhere / "writable.txt"},
        {"toAReadOnlyFile", elsewhere / "read-only.txt"},
        {"toAFolder", elsewhere},
        {"toNothing", elsewhere / "gone.txt"},
    };
    for (const bool bNamed : {false, true}) {
        for (const auto& link : kLinks) {
            SCOPED_TRACE(std::string(link.pszName) + (bNamed ? ", named" : ", unnamed"));
            fs::create_symlink(link.linkTarget, DesktopFile("a006price.txt"));
            test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::None);
            fileSystem.bNamedTemporaryFiles = bNamed;
            m_platform.messages.clear();
            EXPECT_EQ(RunPriceConversion(Report("a006.xml"), m_platform, fileSystem), ConversionOutcome::Completed)
                << (m_platform.messages.empty() ? "" : m_platform.messages.back().strText);
            EXPECT_EQ(fs::symlink_status(DesktopFile("a006price.txt")).type(), fs::file_type::regular);
            EXPECT_EQ(test::ReadFileBytes(DesktopFile("a006price.txt")), "10452,23.75\r\n10460,9.10\r\n");
            EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"a006price.txt"});
            fs::remove(DesktopFile("a006price.txt"));
        }
    }
    EXPECT_EQ(test::ListFolder(elsewhere), (std::vector<std::string>{"read-only.txt", "writable.txt"}));
    EXPECT_EQ(test::ReadFileBytes(elsewhere / "writable.txt"), "outside");
    EXPECT_EQ(test::ReadFileBytes(elsewhere / "read-only.txt"), "outside");
}
#endif

// Looks at the desktop at the moment the message is shown, since a user may leave the message open
// for long. Checking after the run would miss a temporary file that is removed too late.
TEST_F(ConversionRun, NoTemporaryFileIsLeftWhileAStopIsShown) {
    test::WriteFileBytes(DesktopFile("a006price.txt"), "older");
    for (const bool bNamed : {false, true}) {
        test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::None);
        fileSystem.bNamedTemporaryFiles = bNamed;
        std::vector<std::string> atMessage;
        // Captures a local of this pass by reference, so it is set anew in each pass and must not
        // be called once the loop is over.
        m_platform.onMessage = [&] { atMessage = test::ListFolder(Desktop()); };
        m_platform.messages.clear();
        EXPECT_EQ(RunPriceConversion(Report("a006.xml", "<r><FormattedAreaPair>"), m_platform, fileSystem),
                  ConversionOutcome::Stopped);
        EXPECT_EQ(atMessage, std::vector<std::string>{"a006price.txt"});
        // A named run records one name although the report cannot be read, which shows that the
        // temporary file is created before the reading. An unnamed one stops before it is ever
        // linked, so it records none.
        EXPECT_EQ(fileSystem.temporaryNames.size(), bNamed || !kUnnamedFilesExist ? 1u : 0u);
    }
}

// Covers the four ways a file can arrive. The content and the final listing are the same in each;
// the recorded names tell which way was taken.
TEST_F(ConversionRun, TemporaryNamesAreHiddenAndTheFileArrivesWhole) {
    for (const bool bNamed : {false, true}) {
        for (const bool bOlder : {false, true}) {
            SCOPED_TRACE(std::string(bNamed ? "named" : "unnamed") + (bOlder ? ", older file" : ""));
            if (bOlder) test::WriteFileBytes(DesktopFile("a006price.txt"), "older");
            test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::None);
            fileSystem.bNamedTemporaryFiles = bNamed;
            m_platform.messages.clear();
            EXPECT_EQ(RunPriceConversion(Report("a006.xml"), m_platform, fileSystem), ConversionOutcome::Completed);
            EXPECT_EQ(test::ReadFileBytes(DesktopFile("a006price.txt")), "10452,23.75\r\n10460,9.10\r\n");
            EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"a006price.txt"});
            // Unnamed and without an older file, the file gets its own name at once.
            std::vector<std::filesystem::path> names = fileSystem.temporaryNames;
            // A link cannot replace an existing file. With no older file it can use the final name
            // directly; with one, the file needs a temporary name first and is then renamed over
            // the older file.
            if (!bNamed && !bOlder && kUnnamedFilesExist) {
                EXPECT_EQ(names, std::vector<std::filesystem::path>{DesktopFile("a006price.txt")});
                // The price file stays, but the next pass is the one with an older file and writes
                // over it.
                continue;
            }
            ASSERT_EQ(names.size(), 1u);
            // The temporary file sits in the target's own folder, so the rename stays within one
            // file system.
            EXPECT_EQ(names[0].parent_path(), Desktop());
            // The leading dot hides the file on Unix-like systems. The part after the second dot
            // is left open.
            EXPECT_EQ(names[0].filename().string().rfind(".a006price.txt.", 0), 0u) << names[0];
            std::filesystem::remove(DesktopFile("a006price.txt"));
        }
    }
}

TEST_F(ConversionRun, AReplacedFileKeepsItsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows files have no permission bits beyond read-only";
#endif
    namespace fs = std::filesystem;
    const mode_t nUmask = ::umask(022);
    ::umask(nUmask);
    // The mode of an ordinary new file: with a mask of 022, 0666 becomes 0644.
    const fs::perms newFile = fs::perms(0666 & ~nUmask);
    for (const bool bNamed : {false, true}) {
        for (const char* pszReport : {"a006.xml", "dm01.xml"}) {
            const std::string strPriceFile = DesktopFile(pszReport[0] == 'a' ? "a006price.txt" : "dm01price.xml");
            test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::None);
            fileSystem.bNamedTemporaryFiles = bNamed;
            // Under a mask of 022 none of these is the default 0644, so a run that merely creates
            // a new file would be noticed. 0664 also has a group write bit that such a mask would
            // clear.
            for (const fs::perms older : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
                test::WriteFileBytes(strPriceFile, "older");
                fs::permissions(strPriceFile, older);
                EXPECT_EQ(RunPriceConversion(Report(pszReport), m_platform, fileSystem), ConversionOutcome::Completed);
                EXPECT_EQ(fs::status(strPriceFile).permissions(), older) << pszReport << (bNamed ? " named" : "");
            }
            // With the older file gone there is no mode to keep, so the next run must give the
            // default one.
            fs::remove(strPriceFile);
            EXPECT_EQ(RunPriceConversion(Report(pszReport), m_platform, fileSystem), ConversionOutcome::Completed);
            EXPECT_EQ(fs::status(strPriceFile).permissions(), newFile) << pszReport << (bNamed ? " named" : "");
        }
    }
}

// Reads the price file from inside the message callback. If the completion were announced before
// the rename, the text caught here would still be "older".
TEST_F(ConversionRun, CompletionIsShownOnlyOnceTheFileIsInPlace) {
    test::WriteFileBytes(DesktopFile("a006price.txt"), "older");
    std::string strAtCompletion;
    m_platform.onMessage = [&] { strAtCompletion = test::ReadFileBytes(DesktopFile("a006price.txt")); };
    EXPECT_EQ(Convert(Report("a006.xml")), ConversionOutcome::Completed);
    EXPECT_EQ(strAtCompletion, "10452,23.75\r\n10460,9.10\r\n");
    EXPECT_TRUE(m_platform.bEnded);
}

// The price file's own name starts with a006, so it passes for a report of that kind, and the
// output of that kind is the very same file. It must be recognised before anything is written.
TEST_F(ConversionRun, TheOutputFileDroppedAgainIsRefused) {
    test::WriteFileBytes(DesktopFile("a006price.txt"), "10452,23.75\r\n");
    EXPECT_EQ(Convert(DesktopFile("a006price.txt")), ConversionOutcome::Stopped);
    EXPECT_EQ(OnlyMessage(), "The dropped file is the price file itself. Drop the exported report file instead.");
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("a006price.txt")), "10452,23.75\r\n");
    EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{"a006price.txt"});
    // Also when reached through another spelling of the path.
    m_platform.messages.clear();
    // The path differs as text but leads to the same file, so comparing the two strings would not
    // be enough.
    EXPECT_EQ(Convert(Desktop() + "/./a006price.txt"), ConversionOutcome::Stopped);
    EXPECT_EQ(m_platform.nDateRequests, 0);
}

// Eight folders of 40 characters with their separators add 328 characters, beyond the 260 of
// MAX_PATH, while each single name stays well within the usual limit of 255.
TEST_F(ConversionRun, PathsLongerThanMaxPathAreUsedWhole) {
    std::filesystem::path folder = m_dir.Path();
    for (int i = 0; i < 8; ++i) folder /= std::string(40, static_cast<char>('a' + i));
    std::filesystem::create_directories(folder);
    const std::string strReport = (folder / "dd01-report.xml").string();
    // Guards the test itself: with a shorter path it would pass without testing anything.
    ASSERT_GT(strReport.size(), 300u);
    test::WriteFileBytes(strReport, kTwoItems);
    m_platform.desktop = folder.string();
    EXPECT_EQ(Convert(strReport), ConversionOutcome::Completed) << OnlyMessage();
    EXPECT_EQ(test::ReadFileBytes((folder / "dd01price.xml").string()), kTwoItemsXml);
}

// The older file must be replaced by an empty one and not left standing, or its old prices would
// pass for this run's. The XML kinds write a document without items in the same situation.
TEST_F(ConversionRun, TextKindWithoutRowsLeavesAnEmptyFile) {
    test::WriteFileBytes(DesktopFile("a021price.csv"), "older");
    EXPECT_EQ(Convert(Report("a021.xml", ReportWithObjects(""))), ConversionOutcome::Completed);
    EXPECT_EQ(test::ReadFileBytes(DesktopFile("a021price.csv")), "");
    EXPECT_EQ(OnlyMessage(), test::CompletionMessage(0));
}

}  // namespace
}  // namespace tarvex
