// The report walk seen through whole conversions: which rows a report yields.

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

using test::ReportObject;
using test::ReportWithObjects;

// Builds from the inside out: each pass wraps one more element around what is there, so strInner
// ends up nLevels deep and 0 levels return it unchanged. Pairs(2, "x") gives two opening tags, x
// and two closing tags.
std::string Pairs(int nLevels, const std::string& strInner) {
    std::string strXml = strInner;
    for (int i = 0; i < nLevels; ++i) strXml = "<FormattedAreaPair>" + strXml + "</FormattedAreaPair>";
    return strXml;
}

// strObjects goes in as raw markup, not escaped, so a case can pass comments, whitespace or
// half-filled objects. Everything in one call shares a single FormattedReportObjects element, and
// that decides what carries over: values stay from row to row inside it, and a second DetailArea
// starts with none.
std::string DetailArea(const std::string& strObjects) {
    return "<FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" + strObjects +
           "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>";
}

// The amount stands before the item code because the item code's value ends the row. In the other
// order the row would come out as "707," and 12.50 would wait for the next one. The constant must
// stay above the case tables, which copy it while they are initialised, in order of definition.
const std::string kItem707 = ReportObject("num11", "12.50") + ReportObject("cusprdnum1", "707");

// One report, the name it is converted under, and what the conversion must leave behind.
// nErrorRows comes last and has a default, so cases whose rows all have a plain amount can leave
// it out.
struct WalkCase {
    const char* pszName;
    std::string strReport;
    const char* pszReportName;  // decides the kind
    std::string strOutput;      // the price file's bytes
    // Compared just in cases without error rows, as the completion message that carries it is then
    // the last one.
    long nEntries;
    // Any value but 0 also changes the expected outcome and the expected message. Both an empty
    // amount, as in "1,", and one that is no number, as in "1 2", are counted.
    long nErrorRows = 0;  // rows without a plain amount, mostly
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the bytes of the struct.
void PrintTo(const WalkCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// Areas are read exactly six pairs deep, so the cases with five and seven yield an empty file. A
// row is written when a Value arrives under the name cusprdnum1, and the fields are kept
// afterwards: in objectWithoutNameTakesThePreviousName the name is still cusprdnum1 after 707, so
// 808 ends a second row, which repeats 12.50. An ObjectName that is empty or begins with a comment
// clears the name, so the x and y after it are dropped.
const WalkCase kWalkCases[] = {
    {"oneRowFromTheMinimalReport", ReportWithObjects(kItem707), "a006.xml", "707,12.50\r\n", 1},
    {"anyRootName", ReportWithObjects(kItem707, "Anything:Else"), "a006.xml", "707,12.50\r\n", 1},
    {"indentationIsHarmless",
     "<r>\n  " + Pairs(6, "\n <!-- detail -->\n" + DetailArea("\n  " + kItem707 + "\n")) + "\n</r>\n", "a006.xml",
     "707,12.50\r\n", 1},
    {"areaUnderFifthLevelIsNotRead", "<r>" + Pairs(5, DetailArea(kItem707)) + "</r>", "a006.xml", "", 0},
    {"areaUnderSeventhLevelIsNotRead", "<r>" + Pairs(7, DetailArea(kItem707)) + "</r>", "a006.xml", "", 0},
    {"otherElementFirstInRootDoesNotStopTheWalk", "<r><Header/>" + Pairs(6, DetailArea(kItem707)) + "</r>", "a006.xml",
     "707,12.50\r\n", 1},
    {"everyPairAndSectionIsVisitedInOrder",
     "<r>" + Pairs(6, DetailArea(ReportObject("cusprdnum1", "1")) + DetailArea(ReportObject("cusprdnum1", "2"))) +
         Pairs(6, DetailArea(ReportObject("cusprdnum1", "3"))) + "</r>",
     "a006.xml", "1,\r\n2,\r\n3,\r\n", 3, 3},
    {"otherNamesArePassedOverWithTheirContents",
     "<r>" + Pairs(5, "<Pair>" + Pairs(1, DetailArea(kItem707)) + "</Pair>") + "</r>", "a006.xml", "", 0},
    {"objectWithoutNameTakesThePreviousName",
     ReportWithObjects(kItem707 + "<FormattedReportObject><Value>808</Value></FormattedReportObject>"), "a006.xml",
     "707,12.50\r\n808,12.50\r\n", 2},
    {"valueBeforeTheFirstNameIsStoredNowhere",
     ReportWithObjects("<FormattedReportObject><Value>5</Value><ObjectName>num11</ObjectName></FormattedReportObject>" +
                       ReportObject("cusprdnum1", "707")),
     "a006.xml", "707,\r\n", 1, 1},
    {"twoValuesGiveTwoRows",
     ReportWithObjects("<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>1</Value><Value>2</Value>"
                       "</FormattedReportObject>"),
     "a006.xml", "1,\r\n2,\r\n", 2, 2},
    {"textValueStoresButStartsNoRow",
     ReportWithObjects(ReportObject("cusprdnum1", "9", "TextValue") + ReportObject("num11", "1.00") +
                       "<FormattedReportObject><ObjectName>other</ObjectName></FormattedReportObject>"),
     "a006.xml", "", 0},
    {"valuesAfterTheItemCodeBelongToTheNextRow",
     ReportWithObjects(ReportObject("cusprdnum1", "1") + ReportObject("num11", "2.00") +
                       ReportObject("cusprdnum1", "3")),
     "a006.xml", "1,\r\n3,2.00\r\n", 2, 1},
    {"nothingCarriesOverToTheNextObjectsElement",
     "<r>" + Pairs(6, DetailArea(kItem707) + DetailArea(ReportObject("cusprdnum1", "8"))) + "</r>", "a006.xml",
     "707,12.50\r\n8,\r\n", 2, 1},
    {"emptyObjectNameStoresNothing",
     ReportWithObjects(kItem707 + "<FormattedReportObject><ObjectName/><Value>x</Value></FormattedReportObject>" +
                       "<FormattedReportObject><ObjectName><!--c-->num11</ObjectName><Value>y</Value>"
                       "</FormattedReportObject>"),
     "a006.xml", "707,12.50\r\n", 1},
    {"itemCodeValueWithElementInsideGivesEmptyCode",
     ReportWithObjects("<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value><b>7</b></Value>"
                       "</FormattedReportObject>"),
     "a006.xml", ",\r\n", 1, 1},
    {"valuesAreCondensed",
     ReportWithObjects(ReportObject("num11", "  1\n\t 2  ") + ReportObject("cusprdnum1", "\n 7 0 7 \n")), "a006.xml",
     "7 0 7,1 2\r\n", 1, 1},
    {"namesAreCaseSensitive",
     ReportWithObjects(ReportObject("NUM11", "1") + ReportObject("CUSPRDNUM1", "2") +
                       "<formattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>3</Value>"
                       "</formattedReportObject>"),
     "a006.xml", "", 0},
    {"csvFormUsesEveryField",
     ReportWithObjects(ReportObject("prdnum1", "311") + ReportObject("prddsc1", "CHICKEN WINGS") +
                       ReportObject("umcod1", "CS") + ReportObject("num11", "12.50") +
                       ReportObject("prcbyum1", "1.25") + ReportObject("CusDescUpper1", "WINGS HOT") +
                       ReportObject("Text3", "") + ReportObject("cusprdnum1", "707")),
     "a005.xml", "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n", 1},
    {"entitiesInValuesAreResolved",
     ReportWithObjects(ReportObject("num11", "&quot;1&apos;") + ReportObject("cusprdnum1", "A&amp;B")), "a006.xml",
     "A&B,\"1'\r\n", 1, 1},
};

class ReportWalk : public testing::TestWithParam<WalkCase> {};

// Runs a whole conversion per case, so the row walk, the choice of form by report name and the
// closing message are checked together.
TEST_P(ReportWalk, YieldsTheExpectedRows) {
    const WalkCase& walkCase = GetParam();
    const test::ConversionResult result = test::ConvertReport(walkCase.strReport, walkCase.pszReportName);
    // Asserted before the bytes are compared, as a conversion that stopped has no rows to look at;
    // its last message then tells why.
    ASSERT_EQ(result.outcome,
              walkCase.nErrorRows ? ConversionOutcome::CompletedWithErrorRows : ConversionOutcome::Completed)
        << result.LastMessage();
    // One message or the other is expected, never both counts. twoValuesGiveTwoRows has 2 entries
    // and 2 error rows, and just the error row message is compared.
    EXPECT_EQ(result.LastMessage(), walkCase.nErrorRows ? test::ErrorRowsMessage(walkCase.nErrorRows)
                                                        : test::CompletionMessage(walkCase.nEntries));
    // Checked before it is dereferenced. Cases with no rows need it too: they expect an output
    // that exists and holds no bytes.
    ASSERT_TRUE(result.output);
    EXPECT_EQ(*result.output, walkCase.strOutput);
}

// The case names become test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Reports, ReportWalk, testing::ValuesIn(kWalkCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// A report that stops the conversion before anything is written, with the reason the user is told.
struct UnreadableCase {
    const char* pszName;
    std::string strReport;
    const char* pszReason;  // the message after "Cannot read the report file: "
};

void PrintTo(const UnreadableCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// The root's first child decides: a comment or text there stops the reading, whereas the walk
// cases show that another element such as Header does not. Whitespace alone counts as an empty
// root, not as text. In mismatchedTags the third line is "</b></r>", and column 3 is the b after
// "</".
const UnreadableCase kUnreadableCases[] = {
    {"commentFirstInRoot", "<r><!--c-->" + Pairs(6, DetailArea(kItem707)) + "</r>",
     "its root element does not begin with an element."},
    {"textFirstInRoot", "<r>text" + Pairs(6, DetailArea(kItem707)) + "</r>",
     "its root element does not begin with an element."},
    {"emptyRoot", "<r>  </r>", "its root element is empty."},
    {"noRootElement", "<?xml version=\"1.0\"?><!-- nothing -->", "it holds no root element."},
    {"mismatchedTags", "<r>\n<a>\n</b></r>",
     "it is not well-formed XML (Start-end tags mismatch at line 3, column 3)."},
};

class UnreadableReport : public testing::TestWithParam<UnreadableCase> {};

TEST_P(UnreadableReport, StopsWithTheReasonAndWritesNothing) {
    const test::ConversionResult result = test::ConvertReport(GetParam().strReport, "a006.xml");
    EXPECT_EQ(result.outcome, ConversionOutcome::Stopped);
    // An assertion rather than an expectation, because the lines below index the first message.
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].strText, std::string("Cannot read the report file: ") + GetParam().pszReason);
    EXPECT_EQ(result.messages[0].icon, MessageIcon::Error);
    EXPECT_TRUE(result.desktopFiles.empty());
    EXPECT_FALSE(result.bEnded);
}

INSTANTIATE_TEST_SUITE_P(Reports, UnreadableReport, testing::ValuesIn(kUnreadableCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex
