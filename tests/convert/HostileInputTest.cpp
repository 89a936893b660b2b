// Files a user should never drop, and some nobody would: each is refused with
// its reason or converted soundly, never a crash, a hang or a runaway.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

namespace tarvex {
namespace {

// One complete row, so the entry counts expected below equal the number of repeats. It must stay
// above kHostileCases, which reads it while the file's globals are initialised in order.
const std::string kItem = test::ReportObject("num11", "1.00") + test::ReportObject("cusprdnum1", "707");

struct HostileCase {
    const char* pszName;
    // A std::string, since several rows hold NUL bytes that would end a plain C string.
    std::string strBytes;
    const char* pszOutcome;  // start of the message: the refusal, or the completion
                             // (rows without a plain amount are error rows)
};

void PrintTo(const HostileCase& value, std::ostream* pStream) { *pStream << value.pszName; }

std::string Repeat(const std::string& strPart, std::size_t nTimes) {
    std::string strAll;
    // Reserved in one go because the inputs are large: a million copies of the 19-byte opening tag
    // are 19,000,000 bytes.
    strAll.reserve(strPart.size() * nTimes);
    for (std::size_t i = 0; i < nTimes; ++i) strAll += strPart;
    return strAll;
}

// Puts a zero byte after each character, so '<' becomes 3C 00. This is right for ASCII only, and
// no byte order mark is added: rows that need one put FF FE in front.
std::string Utf16Le(const std::string& strAscii) {
    std::string strWide;
    for (char ch : strAscii) {
        strWide += ch;
        strWide += '\0';
    }
    return strWide;
}

// The start shared by the refusals in this file. The tests tell a refused file from a converted
// one by it, so it must match the wording of the rows below.
const char* const kUnreadable = "Cannot read the report file: ";

// Literals with NUL bytes are given with their length, or they would end at the first NUL.
// Positions in messages count from 1: the mark takes 2 bytes and "<r>" 6, so the lone surrogate
// begins at byte 9. Were the entities expanded, each &d; would grow to 10 x 10 x 10 x 10 = 10,000
// characters and the thousand of them to 10,000,000; the row expects a single error row instead.
const HostileCase kHostileCases[] = {
    {"emptyFile", "", "Cannot read the report file: the file is empty."},
    {"onlyWhiteSpace", " \n\t ", "Cannot read the report file: it holds no root element."},
    {"cutInsideATag", test::ReportWithObjects(kItem).substr(0, 40),
     "Cannot read the report file: it is not well-formed XML ("},
    {"cutInsideAUtf8Sequence", "<r><FormattedAreaPair><v>caf\xC3",
     "Cannot read the report file: it is not well-formed XML ("},
    {"brokenUtf8InsideText", test::ReportWithObjects(test::ReportObject("cusprdnum1", "\xC3")),
     "Errors in this file.\nError Count: 1."},
    {"utf16WithByteOrderMark", "\xFF\xFE" + Utf16Le(test::ReportWithObjects(kItem)),
     "Export Complete.\nEntries written to price file: 1."},
    {"utf16BigEndianWithByteOrderMarkCut", std::string("\xFE\xFF\0<", 4),
     "Cannot read the report file: it is not well-formed XML ("},
    {"utf16LargerThanOneRead", "\xFF\xFE" + Utf16Le(test::ReportWithObjects(Repeat(kItem, 20000))),
     "Export Complete.\nEntries written to price file: 20000."},
    {"utf16WithLoneSurrogate", "\xFF\xFE" + Utf16Le("<r>") + std::string("\x00\xDC", 2) + Utf16Le("</r>"),
     "Cannot read the report file: it is not valid UTF-16 (byte 9)."},
    {"utf16WithOddLength", "\xFF\xFE" + Utf16Le("<r/>") + "\n", "Cannot read the report file: it is not valid UTF-16"},
    {"utf16WithNulCharacter", "\xFF\xFE" + Utf16Le("<r>") + std::string(2, '\0') + Utf16Le("</r>"),
     "Cannot read the report file: it contains a NUL byte, which XML does not allow (line 1, column 4)."},
    {"utf16WithoutByteOrderMark", Utf16Le(test::ReportWithObjects(kItem)),
     "Cannot read the report file: it is encoded in UTF-16"},
    {"utf32WithoutByteOrderMark", std::string("<\0\0\0r\0\0\0", 8),
     "Cannot read the report file: it is encoded in UTF-32"},
    {"nulBytes", std::string("<r>\n<a>x\0y</a></r>", 17),
     "Cannot read the report file: it contains a NUL byte, which XML does not allow (line 2, column 5)."},
    {"internalDtdSubsetKeepsTheRoot",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ELEMENT r ANY>\n<!ENTITY e \"expanded\">\n]>\n" +
         test::ReportWithObjects(test::ReportObject("num11", "&e;") + test::ReportObject("cusprdnum1", "707")),
     "Errors in this file.\nError Count: 1."},
    {"entityExpansionBombIsNotExpanded",
     "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
     "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
         test::ReportWithObjects(test::ReportObject("cusprdnum1", Repeat("&d;", 1000))),
     "Errors in this file.\nError Count: 1."},
    {"nestingAMillionDeep",
     "<r>" + Repeat("<FormattedAreaPair>", 1000000) + Repeat("</FormattedAreaPair>", 1000000) + "</r>",
     "Export Complete.\nEntries written to price file: 0."},
    {"nestingAMillionDeepUnclosed", "<r>" + Repeat("<FormattedAreaPair>", 1000000),
     "Cannot read the report file: it is not well-formed XML ("},
    {"deepNestingInsideAValue",
     test::ReportWithObjects("<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>" +
                             Repeat("<v>", 200000) + Repeat("</v>", 200000) + "</Value></FormattedReportObject>"),
     "Errors in this file.\nError Count: 1."},
    {"hundredThousandAttributes",
     [] {
         std::string strAttributes;
         // The counter makes each name different, a0 to a99999. Comparing each name with those
         // before it would take about five billion steps, so such a search would show as a hang.
         for (int i = 0; i < 100000; ++i) strAttributes += " a" + std::to_string(i) + "=\"v\"";
         return "<r><FormattedAreaPair" + strAttributes + "/></r>";
     }(),
     "Export Complete.\nEntries written to price file: 0."},
    {"hundredThousandEqualAttributes", "<r><FormattedAreaPair" + Repeat(" a=\"v\"", 100000) + "/></r>",
     "Export Complete.\nEntries written to price file: 0."},
    {"manyRowsInOneSection", test::ReportWithObjects(Repeat(kItem, 50000)),
     "Export Complete.\nEntries written to price file: 50000."},
};

class HostileInput : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedWithItsReasonOrConvertedSoundly) {
    const HostileCase& hostile = GetParam();
    // The bytes vary from row to row but the file name stays the same, so each row runs as the
    // same kind of report.
    const test::ConversionResult result = test::ConvertReport(hostile.strBytes, "a006-report.xml");
    // Stops here on a wrong count, since the checks below read messages[0].
    ASSERT_EQ(result.messages.size(), 1u);
    // A search backwards from position 0 can match only at position 0, so a result of 0 means
    // "starts with". The rest of the message is left open, such as the parser's detail after the
    // bracket.
    EXPECT_EQ(result.messages[0].strText.rfind(hostile.pszOutcome, 0), 0u) << result.messages[0].strText;
    const bool bRefused = result.messages[0].strText.rfind(kUnreadable, 0) == 0;
    const bool bErrorRows = result.messages[0].strText.rfind("Errors in this file.", 0) == 0;
    // The expected outcome follows from the message that was shown, which the check above has
    // already tied to the row. The table therefore needs no outcome column, but a new kind of
    // message start would count as Completed here.
    EXPECT_EQ(result.outcome, bRefused     ? ConversionOutcome::Stopped
                              : bErrorRows ? ConversionOutcome::CompletedWithErrorRows
                                           : ConversionOutcome::Completed);
    // Error rows do not stop a run, so they come with the information icon, and only a refusal
    // shows the error icon.
    EXPECT_EQ(result.messages[0].icon, bRefused ? MessageIcon::Error : MessageIcon::Information);
    // A refusal must leave the desktop empty. A converted report leaves exactly one file, even
    // when it has 0 entries or only error rows.
    EXPECT_EQ(result.desktopFiles.size(), bRefused ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileInput, testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(HostileInputFiles, RandomBytesAreRefused) {
    // The fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261218);
    for (int nRound = 0; nRound < 50; ++nRound) {
        // The remainder is 0 to 4095, so the length is 1 to 4096 and never 0; the empty file has
        // its own row in the table.
        std::string strBytes(1 + random() % 4096, '\0');
        for (char& ch : strBytes) ch = static_cast<char>(random());
        // Odd rounds, 25 of the 50, begin with a proper tag, so the parser meets the random bytes
        // inside an element instead of stopping at the start.
        if (nRound % 2) strBytes.insert(0, "<r>");  // past the first byte, too
        const test::ConversionResult result = test::ConvertReport(strBytes, "dm01.xml");
        EXPECT_EQ(result.outcome, ConversionOutcome::Stopped);
        EXPECT_EQ(result.LastMessage().rfind(kUnreadable, 0), 0u) << result.LastMessage();
        EXPECT_TRUE(result.desktopFiles.empty());
    }
}

// Calls RunPriceConversion on real paths, because here the path itself is the input and there are
// no report bytes to write.
TEST(HostileInputFiles, NonRegularFilesAreRefusedWithoutOpeningThem) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Desktop");
    std::filesystem::create_directory(dir.Path() / "a006-folder");
#ifndef _WIN32
    ASSERT_EQ(mkfifo((dir / "a006-pipe.xml").c_str(), 0600), 0);
#endif
    const struct {
        const char* pszName;
        const char* pszMessage;
    } kCases[] = {
        {"a006-folder", "Cannot read the report file: it is a folder, not a file."},
#ifndef _WIN32
        {"a006-pipe.xml", "Cannot read the report file: it is not a regular file."},  // would block if opened
#endif
        {"a006-missing.xml", "Cannot read the report file: the file does not exist."},
    };
    for (const auto& nonRegular : kCases) {
        // A new platform for each case, so that its message list holds this run's message alone
        // and the count of 1 is valid.
        test::FakePlatform platform;
        platform.desktop = dir / "Desktop";
        EXPECT_EQ(RunPriceConversion(dir / nonRegular.pszName, platform), ConversionOutcome::Stopped);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].strText, nonRegular.pszMessage);
    }
    // The cases share one desktop folder, so this single check after the loop covers them all: no
    // refusal left a price file or a temporary file behind.
    EXPECT_TRUE(test::ListFolder(dir / "Desktop").empty());
}

}  // namespace
}  // namespace tarvex
