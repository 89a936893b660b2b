// Values that stand for no text (bytes that are not text in the report's
// encoding, references to no character, characters XML does not allow, line
// separators) between two sound items: each gives an error row in every form
// that would carry it wrongly, and the sound items are written as they are
// without it.

#include "TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::ReportObject;

// The forms, each by a report name that picks it.
const char* const kForms[] = {"a006-report.xml", "a021-report.xml", "dm01-report.xml", "dd01-report.xml"};

bool IsXmlForm(const std::string& strReportName) { return strReportName[0] == 'd'; }

struct MeaninglessCase {
    const char* pszName;
    std::string strDeclaration;  // before the root; "" for none
    std::string strValue;        // as it stands in the report, in its bytes
    std::string strWords;        // what the error row says the value holds
    bool bXmlToo = true;         // false: the XML form carries it soundly
};

void PrintTo(const MeaninglessCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const std::string kUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kBom = "\xEF\xBB\xBF";
const std::string kLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

const char* const kNotUtf8 = "bytes that are not UTF-8";
const char* const kNoCharacter = "a reference that names no character";
const char* const kNotXml = "a reference that is not XML";
const char* const kNotAllowed = "a character XML does not allow";
const char* const kLineSeparator = "a line separator";

const MeaninglessCase kCases[] = {
    // Bytes that are not UTF-8, in a report read as UTF-8 by default, by its
    // declaration or by its byte-order mark.
    {"latin1ByteByDefault", "", "CAF\xC9", kNotUtf8},
    {"overlongDeclared", kUtf8, "7\xC0\xAF", kNotUtf8},
    {"encodedSurrogate", "", "7\xED\xA0\x80", kNotUtf8},
    {"cutSequence", "", "7\xE2\x82", kNotUtf8},
    {"loneContinuationWithMark", kBom, "7\x80", kNotUtf8},
    {"pastU10FFFF", "", "7\xF4\x90\x80\x80", kNotUtf8},
    // References to no character, hexadecimal and decimal alike.
    {"nul", "", "7&#0;", kNoCharacter},
    {"surrogateHex", "", "7&#xD800;", kNoCharacter},
    {"surrogateDecimal", "", "7&#56320;", kNoCharacter},
    {"pastU10FFFFHex", "", "7&#x110000;", kNoCharacter},
    {"pastU10FFFFDecimal", "", "7&#1114112;", kNoCharacter},
    {"manyDigits", "", "7&#99999999999;", kNoCharacter},
    {"nonCharacterFFFE", "", "7&#xFFFE;", kNoCharacter},
    {"nonCharacterFFFF", "", "7&#xFFFF;", kNoCharacter},
    // Text that is no XML reference.
    {"undefinedEntity", "", "CAF&eacute;", kNotXml},
    {"referenceWithoutSemicolon", "", "7&#65", kNotXml},
    {"capitalX", "", "7&#X41;", kNotXml},
    // Control characters other than TAB, LF and CR, raw or referenced.
    {"recordSeparatorReference", "", "7&#x1E;", kNotAllowed},
    {"decimalControlReference", "", "7&#1;", kNotAllowed},
    {"rawControl", "", "7\x01", kNotAllowed},
    {"rawVerticalTab", "",
     "7\x0B"
     "07",
     kNotAllowed},
    {"rawFormFeed", "",
     "7\x0C"
     "07",
     kNotAllowed},
    // Line separators: line ends to a reader that splits lines, not to XML.
    {"lineSeparator", "",
     "7\xE2\x80\xA8"
     "07",
     kLineSeparator, false},
    {"paragraphSeparator", "",
     "7\xE2\x80\xA9"
     "07",
     kLineSeparator, false},
    {"nextLine", "",
     "7\xC2\x85"
     "07",
     kLineSeparator, false},
    {"lineSeparatorReference", "", "7&#x2028;07", kLineSeparator, false},
    {"nextLineByteInLatin1", kLatin1,
     "7\x85"
     "07",
     kLineSeparator, false},
};

std::string ReportOfItems(const std::string& strDeclaration, const std::vector<std::string>& itemCodes) {
    std::string strObjects;
    for (const std::string& strItemCode : itemCodes)
        strObjects +=
            ReportObject("prdnum1", "311") + ReportObject("num11", "12.50") + ReportObject("cusprdnum1", strItemCode);
    return strDeclaration + test::ReportWithObjects(strObjects);
}

// The file without the lines of its second row: the line of a text form, the
// five lines of an Item in the XML form.
std::string WithoutSecondRow(const std::string& strFile, bool bXml) {
    std::size_t nStart = 0, nEnd = 0;
    if (bXml) {
        nStart = strFile.find("        <Item ");
        nStart = strFile.find("        <Item ", nStart + 1);
        nEnd = strFile.find("</Item>\r\n", nStart) + 9;
    } else {
        nStart = strFile.find("\r\n") + 2;
        nEnd = strFile.find("\r\n", nStart) + 2;
    }
    if (nStart == std::string::npos || nEnd < nStart) return "(no second row)";
    return strFile.substr(0, nStart) + strFile.substr(nEnd);
}

bool IsUtf8(const std::string& strText) {
    for (std::size_t i = 0; i < strText.size();)
        if (DecodeUtf8(strText, i) == kInvalidUtf8) return false;
    return true;
}

class ValuesThatMeanNothing : public testing::TestWithParam<MeaninglessCase> {};

TEST_P(ValuesThatMeanNothing, AreErrorRowsAndLeaveTheOtherRowsAsTheyAre) {
    const MeaninglessCase& c = GetParam();
    for (const char* pszForm : kForms) {
        SCOPED_TRACE(pszForm);
        const bool bXml = IsXmlForm(pszForm);
        const bool bFlagged = !bXml || c.bXmlToo;
        const test::ConversionResult result =
            test::ConvertReport(ReportOfItems(c.strDeclaration, {"101", c.strValue, "103"}), pszForm);
        const test::ConversionResult sound =
            test::ConvertReport(ReportOfItems(c.strDeclaration, {"101", "103"}), pszForm);
        ASSERT_TRUE(result.output && sound.output) << result.LastMessage();
        EXPECT_EQ(result.outcome, bFlagged ? ConversionOutcome::CompletedWithErrorRows : ConversionOutcome::Completed);
        if (bFlagged) {
            ASSERT_EQ(result.LastMessage(), test::ErrorRowsMessage(1));
            const std::string& strDetails = result.messages.back().strDetails;
            EXPECT_EQ(strDetails.rfind("row 2 (item ", 0), 0u) << strDetails;
            EXPECT_NE(strDetails.find("): the item code holds " + c.strWords + "\n"), std::string::npos) << strDetails;
            // One line a row, whatever the value holds.
            EXPECT_EQ(strDetails.find('\n'), strDetails.size() - 1) << strDetails;
            EXPECT_EQ(strDetails.find("\xE2\x80\xA8"), std::string::npos);
            EXPECT_EQ(strDetails.find("\xE2\x80\xA9"), std::string::npos);
            EXPECT_EQ(strDetails.find("\xC2\x85"), std::string::npos);
        }
        EXPECT_EQ(WithoutSecondRow(*result.output, bXml), *sound.output);
        // A report read as UTF-8 gives a file that is UTF-8 throughout.
        if (c.strDeclaration != kLatin1 || bXml) {
            EXPECT_TRUE(IsUtf8(*result.output));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValuesThatMeanNothing, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The same values in a value every form but the comma text writes.
TEST(ValuesThatMeanNothingInOtherValues, AreTheirValuesErrors) {
    for (const MeaninglessCase& c : kCases) {
        for (const char* pszForm : {"a005-report.xml", "dm01-report.xml"}) {
            const std::string strObjects = ReportObject("prdnum1", c.strValue) + ReportObject("num11", "12.50") +
                                           ReportObject("cusprdnum1", "707");
            const test::ConversionResult result =
                test::ConvertReport(c.strDeclaration + test::ReportWithObjects(strObjects), pszForm);
            const bool bFlagged = !IsXmlForm(pszForm) || c.bXmlToo;
            ASSERT_FALSE(result.messages.empty()) << c.pszName;
            EXPECT_EQ(result.messages.back().strDetails,
                      bFlagged ? "row 1 (item 707): the order code holds " + c.strWords + "\n" : "")
                << c.pszName << " " << pszForm;
        }
    }
}

// The text forms keep a value for the next item of its section: the next
// row holds the same bytes, and is told as well.
TEST(ValuesThatMeanNothingInOtherValues, CarryOverToTheNextRowOfTheSection) {
    const std::string strObjects = ReportObject("prddsc1", "CAF\xC9") + ReportObject("num11", "1.00") +
                                   ReportObject("cusprdnum1", "101") + ReportObject("cusprdnum1", "102");
    const test::ConversionResult result = test::ConvertReport(test::ReportWithObjects(strObjects), "a021-report.xml");
    ASSERT_FALSE(result.messages.empty());
    EXPECT_EQ(result.messages.back().strDetails,
              "row 1 (item 101): the description holds bytes that are not UTF-8\n"
              "row 2 (item 102): the description holds bytes that are not UTF-8\n");
    EXPECT_EQ(result.output,
              "\"\",\"CAF\xEF\xBF\xBD\",\"\",\"1.00\",\"\",=\"101\",\"\"\r\n"
              "\"\",\"CAF\xEF\xBF\xBD\",\"\",\"1.00\",\"\",=\"102\",\"\"\r\n");
}

// A report of many batches, each item in a pair of its own, so that the
// rows are made where the batches are parsed: what the reader met in a value
// goes with its row, wherever in the report it stands.
TEST(ValuesThatMeanNothingInOtherValues, AreToldFromEveryPartOfALargeReport) {
    std::string strPairs;
    for (int i = 1; i <= 6000; ++i) {
        std::string strItemCode = std::to_string(i);
        if (i == 5000) strItemCode = "5000&#0;";
        // A raw VT reaches the row as a blank: only the reader can tell it.
        if (i == 5500) strItemCode = "5500\v1";
        strPairs += "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" +
                    ReportObject("prdnum1", "311") + ReportObject("num11", "12.50") +
                    ReportObject("cusprdnum1", strItemCode) +
                    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>"
                    "</FormattedAreaPair>";
    }
    std::string strOpen, strClose;
    for (int nLevel = 0; nLevel < 5; ++nLevel) {
        strOpen += "<FormattedAreaPair>";
        strClose += "</FormattedAreaPair>";
    }
    const std::string strReport = "<r>" + strOpen + strPairs + strClose + "</r>";
    ASSERT_GT(strReport.size(), std::size_t(1) << 20);
    for (const char* pszForm : kForms) {
        const test::ConversionResult result = test::ConvertReport(strReport, pszForm);
        ASSERT_FALSE(result.messages.empty()) << pszForm;
        EXPECT_EQ(result.messages.back().strDetails,
                  "row 5000 (item 5000&#0;): the item code holds a reference that names no character\n"
                  "row 5500 (item 5500 1): the item code holds a character XML does not allow\n")
            << pszForm;
    }
}

// A value whose text only looks like what means nothing is text like any other.
TEST(ValuesThatMeanNothingInOtherValues, TextThatOnlyLooksLikeItIsSound) {
    const struct {
        const char* pszValue;
        const char* pszText;  // the comma text's item code
    } kSound[] = {
        {"AT&amp;T", "AT&T"},
        {"AT&T", "AT&T"},
        {"MAC & CHEESE", "MAC & CHEESE"},
        {"&amp;eacute;", "&eacute;"},
        {"&amp;#0;", "&#0;"},
        {"<![CDATA[&#X41; &eacute;]]>", "&#X41; &eacute;"},
        {"7\t07", "7 07"},
        {"&#xFFFD;", "\xEF\xBF\xBD"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& c : kSound) {
        const test::ConversionResult result = test::ConvertReport(ReportOfItems("", {c.pszValue}), "a006-report.xml");
        EXPECT_EQ(result.LastMessage(), test::CompletionMessage(1)) << c.pszValue;
        EXPECT_EQ(result.output, std::string(c.pszText) + ",12.50\r\n") << c.pszValue;
    }
}

// The report in UTF-16, with a byte-order mark.
std::string InUtf16(const std::string& strUtf8) {
    std::string strOut = "\xFF\xFE";
    for (std::size_t i = 0; i < strUtf8.size();) {
        const char32_t nCodePoint = DecodeUtf8(strUtf8, i);
        strOut += static_cast<char>(nCodePoint & 0xFF);
        strOut += static_cast<char>(nCodePoint >> 8);
    }
    return strOut;
}

std::string Declaring(const std::string& strEncoding) {
    return "<?xml version=\"1.0\" encoding=\"" + strEncoding + "\"?>\n";
}

// A report whose texts cannot be read as it means them is refused before
// any price file is made: its encoding is one this program has no table
// for, or its bytes contradict its declaration (readers differ on which wins).
TEST(EncodingRefusals, NameTheEncodingAndMakeNoFile) {
    const struct {
        const char* pszName;
        std::string strReport;
        std::string strReason;  // "" when the report is read
    } kCases[] = {
        {"unknownSet", Declaring("Shift_JIS") + ReportOfItems("", {"707"}),
         "its declaration names the encoding \"Shift_JIS\", which this program cannot read"},
        {"unknownSetShownSafely", Declaring("X\x1B[2J") + ReportOfItems("", {"707"}),
         "its declaration names the encoding \"X\\x1B[2J\", which this program cannot read"},
        {"wideNameOnEightBitBytes", Declaring("UTF-16") + ReportOfItems("", {"707"}),
         "its declaration names the encoding \"UTF-16\", but it is not written in it"},
        {"utf8MarkAndLatin1", kBom + kLatin1 + ReportOfItems("", {"707"}),
         "it begins with a UTF-8 byte-order mark, but its declaration names the encoding \"ISO-8859-1\""},
        {"utf8MarkAndUtf16", kBom + Declaring("UTF-16") + ReportOfItems("", {"707"}),
         "it begins with a UTF-8 byte-order mark, but its declaration names the encoding \"UTF-16\""},
        {"utf16AndWindows1252", InUtf16(Declaring("windows-1252") + ReportOfItems("", {"707"})),
         "it is written in UTF-16, but its declaration names the encoding \"windows-1252\""},
        {"utf16AndUtf8", InUtf16(Declaring("UTF-8") + ReportOfItems("", {"707"})),
         "it is written in UTF-16, but its declaration names the encoding \"UTF-8\""},
        {"noRowsStillRefused", Declaring("EBCDIC-US") + ReportOfItems("", {}),
         "its declaration names the encoding \"EBCDIC-US\", which this program cannot read"},
        // What agrees is read.
        {"utf8MarkAndUtf8", kBom + Declaring("utf-8") + ReportOfItems("", {"707"}), ""},
        {"utf8MarkAlone", kBom + ReportOfItems("", {"707"}), ""},
        {"utf16AndUtf16", InUtf16(Declaring("UTF-16") + ReportOfItems("", {"707"})), ""},
        {"utf16AndUtf16LittleEndian", InUtf16(Declaring("utf-16le") + ReportOfItems("", {"707"})), ""},
        {"utf16Alone", InUtf16(ReportOfItems("", {"707"})), ""},
        {"knownSetByAnIconvName", Declaring("csIBM866") + ReportOfItems("", {"707"}), ""},
    };
    for (const auto& c : kCases) {
        for (const char* pszForm : {"a006-report.xml", "dd01-report.xml"}) {
            const test::ConversionResult result = test::ConvertReport(c.strReport, pszForm);
            if (c.strReason.empty()) {
                EXPECT_EQ(result.outcome, ConversionOutcome::Completed) << c.pszName << ": " << result.LastMessage();
                continue;
            }
            EXPECT_EQ(result.outcome, ConversionOutcome::Stopped) << c.pszName;
            EXPECT_EQ(result.LastMessage(), "Cannot read the report file: " + c.strReason + ".") << c.pszName;
            EXPECT_TRUE(result.desktopFiles.empty()) << c.pszName;
        }
    }
}

}  // namespace
}  // namespace tarvex
