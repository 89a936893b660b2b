// What the receiving side reads: price files written from reports in every
// encoding are read back by readers no one here wrote (Python's csv module,
// over the file and over its str.splitlines(), and ElementTree through
// tests/readers/read_price_file.py; xmllint; iconv). A sound row reads back
// as the report meant it; an error row is one such a reader misreads or that
// holds what the file cannot carry.

#include "ShellCommand.h"
#include "TestSupport.h"
#include "text/Utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::CommandRun;
using test::HasCommand;
using test::ReportObject;
using test::RunCommand;
using test::ShellQuoted;

// Records as the helper prints them: fields ended by 0x1F, records by 0x1E.
std::vector<std::vector<std::string>> ReadWithReferenceReader(const std::string& strForm,
                                                              const std::string& strEncoding,
                                                              const std::string& strPath, bool bSplitLines = false) {
    const std::string strScript = std::string(TARVEX_SOURCE_DIR) + "/tests/readers/read_price_file.py";
    const std::string strArguments =
        strForm == "xml" ? ShellQuoted(strPath)
                         : strEncoding + " " + ShellQuoted(strPath) + (bSplitLines ? " --splitlines" : "");
    const CommandRun run = RunCommand("python3 " + ShellQuoted(strScript) + " " + strForm + " " + strArguments);
    EXPECT_EQ(run.nStatus, 0) << strPath;
    std::vector<std::vector<std::string>> records(1);
    std::string strField;
    for (char ch : run.strOut) {
        if (ch == '\x1f') {
            records.back().push_back(std::move(strField));
            strField.clear();
        } else if (ch == '\x1e') {
            records.emplace_back();
        } else {
            strField += ch;
        }
    }
    records.pop_back();
    return records;
}

// How a case's report reaches the converter. AsGiven keeps the bytes, so an 8-bit item code stays
// in its declared set; the other three need an item code in UTF-8, as InUtf16 decodes it.
// Utf16WithoutMark is little-endian.
enum class ReportBytes { AsGiven, Utf16LittleEndian, Utf16BigEndian, Utf16WithoutMark };

// The report's UTF-8 text in UTF-16, with a byte-order mark unless told otherwise.
std::string InUtf16(const std::string& strUtf8, ReportBytes form) {
    const bool bBig = form == ReportBytes::Utf16BigEndian;
    std::string strOut = form == ReportBytes::Utf16WithoutMark ? "" : bBig ? "\xFE\xFF" : "\xFF\xFE";
    // Appends one 16-bit unit in the chosen byte order: 0x20AC becomes AC 20 in little-endian and
    // 20 AC in big-endian. The caller must keep the unit below 0x10000, since higher bits would be
    // cut off.
    const auto appendUnit = [&](char32_t nUnit) {
        const char chHigh = static_cast<char>(nUnit >> 8), chLow = static_cast<char>(nUnit & 0xFF);
        strOut += bBig ? chHigh : chLow;
        strOut += bBig ? chLow : chHigh;
    };
    // The loop has no step of its own: DecodeUtf8 moves i past the character it reads.
    for (std::size_t i = 0; i < strUtf8.size();) {
        const char32_t nCodePoint = DecodeUtf8(strUtf8, i);
        if (nCodePoint < 0x10000) {
            appendUnit(nCodePoint);
        } else {
            // Characters above 0xFFFF take two units, the high surrogate first. U+1F600 less
            // 0x10000 is 0xF600; its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
            // give 0xDE00.
            appendUnit(0xD800 + ((nCodePoint - 0x10000) >> 10));
            appendUnit(0xDC00 + ((nCodePoint - 0x10000) & 0x3FF));
        }
    }
    return strOut;
}

// XML allows the declaration at the very start of a document and nowhere else, so the result has
// to be put before the whole report.
std::string Declaration(const std::string& strEncoding) {
    return "<?xml version=\"1.0\" encoding=\"" + strEncoding + "\"?>\n";
}

// One item code followed from the report to the reader: strItemCode goes in, strWritten is
// compared with the bytes of the price file, and strMeant with what the outside reader returns. An
// empty strError marks the row as sound and so turns the last comparison round.
struct ReadBackCase {
    // Also the name of the generated test, so it must be unique and hold just letters, digits and
    // underscores.
    const char* pszName;
    const char* pszReportName;  // decides the kind
    std::string strDeclaration;
    std::string strItemCode;  // as it stands in the report, in the report's bytes
    // Raw bytes before any decoding: in the report's 8-bit set for text and CSV, in UTF-8 for XML,
    // with XML escapes such as &amp; left in place.
    std::string strWritten;   // the item code as the price file holds it
    // Left empty in the XML cases, where it is not passed on.
    const char* pszReadAs;    // the Python codec the text and CSV files are read in
    // An error row with an empty value here skips the read-back comparison; the reader must still
    // exit with success.
    std::string strMeant;     // the item code the report meant, in UTF-8; "" when it means none
    std::string strError;     // the error row's reason; "" when the row is sound
    ReportBytes bytes = ReportBytes::AsGiven;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ReadBackCase. A failing case is then shown by its name and not as a dump of bytes.
void PrintTo(const ReadBackCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// These strings are built at start-up in the order they are defined, and the table below copies
// them, so they must stay above it.
const std::string kLatin2 = Declaration("ISO-8859-2");
const std::string kCp1252 = Declaration("windows-1252");
// The first four characters of a report name choose the form and begin the name of the price file.
const char* const kA006 = "a006-report.xml";
const char* const kA021 = "a021-report.xml";
const char* const kDm01 = "dm01-report.xml";
const char* const kDd01 = "dd01-report.xml";

const ReadBackCase kReadBackCases[] = {
    // A reference names a Unicode character: the report's byte for it, or its
    // UTF-8 in the XML forms.
    {"latin2ReferenceOutsideTheSetStaysText", kA006, kLatin2, "&#xE8;", "&#xE8;", "iso8859-2", "\xC3\xA8",
     "the item code holds a character reference that ISO-8859-2 has no character for"},
    {"latin2ReferenceOutsideTheSetXml", kDm01, kLatin2, "&#xE8;", "\xC3\xA8", "", "\xC3\xA8", ""},
    {"cp1252ReferenceToU0080StaysText", kA006, kCp1252, "&#x80;", "&#x80;", "cp1252", "\xC2\x80",
     "the item code holds a character reference that windows-1252 has no character for"},
    {"cp1252ReferenceToU0080Xml", kDd01, kCp1252, "&#x80;", "\xC2\x80", "", "\xC2\x80", ""},
    {"latin2ReferenceToItsOwnCharacter", kA006, kLatin2, "&#x10D;", "\xE8", "iso8859-2", "\xC4\x8D", ""},
    {"latin2ReferenceToItsOwnCharacterCsv", kA021, kLatin2, "&#x10D;", "\xE8", "iso8859-2", "\xC4\x8D", ""},
    {"latin2ReferenceToItsOwnCharacterXml", kDm01, kLatin2, "&#x10D;", "\xC4\x8D", "", "\xC4\x8D", ""},
    {"cp1252EuroReference", kA006, kCp1252, "&#8364;", "\x80", "cp1252", "\xE2\x82\xAC", ""},
    {"cp1252EuroReferenceXml", kDm01, kCp1252, "&#8364;", "\xE2\x82\xAC", "", "\xE2\x82\xAC", ""},
    {"latin2EuroReferenceStaysText", kA021, kLatin2, "&#8364;", "&#8364;", "iso8859-2", "\xE2\x82\xAC",
     "the item code holds a character reference that ISO-8859-2 has no character for"},
    {"latin2EuroReferenceXml", kDd01, kLatin2, "&#8364;", "\xE2\x82\xAC", "", "\xE2\x82\xAC", ""},
    {"latin1ReferenceIsItsByte", kA006, Declaration("ISO-8859-1"), "&#xE8;&#x80;", "\xE8\x80", "latin-1",
     "\xC3\xA8\xC2\x80", ""},
    {"cp1252CdataXml", kDm01, kCp1252,
     "<![CDATA[\x80 \x93"
     "A]]>",
     "\xE2\x82\xAC \xE2\x80\x9C"
     "A",
     "",
     "\xE2\x82\xAC \xE2\x80\x9C"
     "A",
     ""},
    {"latin1ReferenceXml", kDm01, Declaration("ISO-8859-1"), "&#xE8;", "\xC3\xA8", "", "\xC3\xA8", ""},
    // Bytes the set leaves undefined, and bytes that are not UTF-8.
    {"cp1252UndefinedByteIsCounted", kA006, kCp1252, "7\x81", "7\x81", "cp1252", "",
     "the item code holds a byte that windows-1252 has no character for"},
    {"cp1252UndefinedByteIsCountedCsv", kA021, kCp1252, "7\x81", "7\x81", "cp1252", "",
     "the item code holds a byte that windows-1252 has no character for"},
    {"cp1252UndefinedByteXml", kDm01, kCp1252, "7\x81", "7\xEF\xBF\xBD", "", "",
     "the item code holds a byte that windows-1252 has no character for"},
    {"noDeclarationLatin1ByteXml", kDm01, "", "CAF\xC9", "CAF\xEF\xBF\xBD", "", "",
     "the item code holds bytes that are not UTF-8"},
    {"utf8DeclarationBrokenByteXml", kDd01, Declaration("UTF-8"), "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD", "", "",
     "the item code holds bytes that are not UTF-8"},
    // Encoding names libxml2 reads.
    {"utfUnderscore8", kA006, Declaration("utf_8"), "CAF\xC3\x89", "CAF\xC3\x89", "utf-8", "CAF\xC3\x89", ""},
    {"utfUnderscore8Xml", kDm01, Declaration("utf_8"), "CAF\xC3\x89", "CAF\xC3\x89", "", "CAF\xC3\x89", ""},
    {"isoIr100", kDm01, Declaration("iso-ir-100"), "\xE9", "\xC3\xA9", "", "\xC3\xA9", ""},
    {"csIsoLatin1", kDm01, Declaration("csISOLatin1"), "\xE9", "\xC3\xA9", "", "\xC3\xA9", ""},
    {"xCp1252", kDm01, Declaration("x-cp1252"), "\x80", "\xE2\x82\xAC", "", "\xE2\x82\xAC", ""},
    {"msAnsi", kDm01, Declaration("ms-ansi"), "\x80", "\xE2\x82\xAC", "", "\xE2\x82\xAC", ""},
    {"ansiX3_4_1968", kDm01, Declaration("ANSI_X3.4-1968"), "\xE9", "\xEF\xBF\xBD", "", "",
     "the item code holds a byte that US-ASCII has no character for"},
    {"isoIr6", kDm01, Declaration("iso-ir-6"), "&#xE9;", "\xC3\xA9", "", "\xC3\xA9", ""},
    {"usUnderscoreAscii", kA006, Declaration("us_ascii"), "&#xE9;", "&#xE9;", "ascii", "\xC3\xA9",
     "the item code holds a character reference that US-ASCII has no character for"},
    {"cp437", kA006, Declaration("cp437"), "\x80&#xE9;", "\x80\x82", "cp437", "\xC3\x87\xC3\xA9", ""},
    {"cp437Xml", kDm01, Declaration("IBM437"), "\x80", "\xC3\x87", "", "\xC3\x87", ""},
    {"cp850Xml", kDm01, Declaration("cp850"), "\x90", "\xC3\x89", "", "\xC3\x89", ""},
    {"cp866Xml", kDm01, Declaration("cp866"), "\x80&#x44F;", "\xD0\x90\xD1\x8F", "", "\xD0\x90\xD1\x8F", ""},
    {"cp866", kA006, Declaration("IBM866"), "&#x44F;", "\xEF", "cp866", "\xD1\x8F", ""},
    // UTF-16 reports: UTF-8 in every form, as there is no 8-bit set to keep.
    {"utf16LittleEndian", kA006, "", "CAF\xC3\x89\xE2\x82\xAC", "CAF\xC3\x89\xE2\x82\xAC", "utf-8",
     "CAF\xC3\x89\xE2\x82\xAC", "", ReportBytes::Utf16LittleEndian},
    {"utf16LittleEndianXml", kDm01, Declaration("UTF-16"), "CAF\xC3\x89&#x20AC;\xF0\x9F\x98\x80",
     "CAF\xC3\x89\xE2\x82\xAC\xF0\x9F\x98\x80", "", "CAF\xC3\x89\xE2\x82\xAC\xF0\x9F\x98\x80", "",
     ReportBytes::Utf16LittleEndian},
    {"utf16BigEndianCsv", kA021, Declaration("UTF-16"), "\xD0\x90", "\xD0\x90", "utf-8", "\xD0\x90", "",
     ReportBytes::Utf16BigEndian},
    {"utf16BigEndianXml", kDd01, "", "\xD0\x90", "\xD0\x90", "", "\xD0\x90", "", ReportBytes::Utf16BigEndian},
    {"utf16WithoutMark", kA006, Declaration("UTF-16"), "\xC3\x89", "\xC3\x89", "utf-8", "\xC3\x89", "",
     ReportBytes::Utf16WithoutMark},
    // What a reader would misread.
    {"textItemCodeOpeningWithAQuote", kA006, "", "&quot;6 IN SUB", "\"6 IN SUB", "utf-8", "\"6 IN SUB",
     "the item code holds a double quote at its start"},
    {"textItemCodeWithAQuoteInside", kA006, "", "6&quot; SUB", "6\" SUB", "utf-8", "6\" SUB", ""},
    {"xmlReferenceTextIsReadAsItsCharacter", kDm01, "", "&amp;#x41;", "&#x41;", "", "&#x41;",
     "the item code holds the text of a character reference"},
    {"xmlReferenceTextInCdata", kDd01, "", "<![CDATA[&#x41;]]>", "&#x41;", "", "&#x41;",
     "the item code holds the text of a character reference"},
    {"xmlDecimalReferenceTextIsKept", kDm01, "", "&amp;#65;", "&amp;#65;", "", "&#65;", ""},
    // Values that stand for no text, as every form tells them.
    {"noDeclarationLatin1ByteText", kA006, "", "CAF\xC9", "CAF\xEF\xBF\xBD", "utf-8", "",
     "the item code holds bytes that are not UTF-8"},
    {"utf8CutSequenceCsv", kA021, Declaration("UTF-8"), "7\xE2\x82", "7\xEF\xBF\xBD\xEF\xBF\xBD", "utf-8", "",
     "the item code holds bytes that are not UTF-8"},
    {"referenceToNoCharacterText", kA006, "", "7&#0;", "7&#0;", "utf-8", "",
     "the item code holds a reference that names no character"},
    {"decimalSurrogateReferenceXml", kDm01, "", "7&#56320;", "7&amp;#56320;", "", "",
     "the item code holds a reference that names no character"},
    {"undefinedEntityCsv", kA021, "", "CAF&eacute;", "CAF&eacute;", "utf-8", "",
     "the item code holds a reference that is not XML"},
    {"undefinedEntityXml", kDd01, "", "CAF&eacute;", "CAF&amp;eacute;", "", "",
     "the item code holds a reference that is not XML"},
    {"controlReferenceText", kA006, "", "7&#1;", "7\x01", "utf-8", "",
     "the item code holds a character XML does not allow"},
    {"rawVerticalTabCsv", kA021, "",
     "7\x0B"
     "07",
     "7 07", "utf-8", "", "the item code holds a character XML does not allow"},
    {"rawFormFeedXml", kDm01, "",
     "7\x0C"
     "07",
     "7 07", "", "", "the item code holds a character XML does not allow"},
    {"lineSeparatorText", kA006, "",
     "7\xE2\x80\xA8"
     "07",
     "7\xE2\x80\xA8"
     "07",
     "utf-8",
     "7\xE2\x80\xA8"
     "07",
     "the item code holds a line separator"},
    {"paragraphSeparatorCsv", kA021, "", "7&#x2029;07",
     "7\xE2\x80\xA9"
     "07",
     "utf-8",
     "7\xE2\x80\xA9"
     "07",
     "the item code holds a line separator"},
    {"nextLineLatin1Text", kA006, Declaration("ISO-8859-1"),
     "7\x85"
     "07",
     "7\x85"
     "07",
     "latin-1",
     "7\xC2\x85"
     "07",
     "the item code holds a line separator"},
    {"lineSeparatorXmlIsSound", kDm01, "",
     "7\xE2\x80\xA8"
     "07",
     "7\xE2\x80\xA8"
     "07",
     "",
     "7\xE2\x80\xA8"
     "07",
     ""},
    {"nextLineLatin1XmlIsSound", kDd01, Declaration("ISO-8859-1"),
     "7\x85"
     "07",
     "7\xC2\x85"
     "07",
     "",
     "7\xC2\x85"
     "07",
     ""},
    {"macRoman", kA006, Declaration("macintosh"), "CAF\x83", "CAF\x83", "mac-roman", "CAF\xC3\x89", ""},
    {"macRomanXml", kDm01, Declaration("x-mac-roman"), "CAF\x83", "CAF\xC3\x89", "", "CAF\xC3\x89", ""},
    {"koi8ByIconvName", kDm01, Declaration("cskoi8r"), "\xC1", "\xD0\xB0", "", "\xD0\xB0", ""},
    {"cp437ByNumber", kA021, Declaration("437"), "\x80", "\x80", "cp437", "\xC3\x87", ""},
};

// The a006 test must come first, because that name also starts with 'a' and would otherwise count
// as CSV.
std::string FormOf(const std::string& strReportName) {
    if (strReportName.rfind("a006", 0) == 0) return "text";
    return strReportName[0] == 'a' ? "csv" : "xml";
}

// For example, "a021-report.xml" gives "a021price.csv".
std::string PriceFileNameOf(const std::string& strReportName) {
    const std::string strForm = FormOf(strReportName);
    return strReportName.substr(0, 4) + (strForm == "text"  ? "price.txt"
                                         : strForm == "csv" ? "price.csv"
                                                            : "price.xml");
}

// The item code as the file holds it, from its one line or its one Item.
std::string WrittenItemCode(const std::string& strForm, const std::string& strFile) {
    // The search runs from the end, so a comma inside the item code stays part of it. If the
    // ending is missing, the whole file comes back and the failed comparison shows it.
    if (strForm == "text") return strFile.substr(0, strFile.rfind(",12.50\r\n"));
    if (strForm == "csv") {
        // The item code stands in a field written as ="...", and 3 is the length of the opening
        // mark. The last "," in the file ends it, so quotes inside the code do not cut it short.
        const std::size_t nStart = strFile.find(",=\"") + 3;
        return strFile.substr(nStart, strFile.rfind("\",\"") - nStart);
    }
    // The attribute value is returned undecoded; 10 is the length of the opening mark. Looking for
    // the next attribute's name as well as the quote ties the end to the layout of Item.
    const std::size_t nStart = strFile.find("itemcode=\"") + 10;
    return strFile.substr(nStart, strFile.find("\" recordtype") - nStart);
}

class ReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, SoundRowsReadAsMeantAndMisreadOnesAreErrorRows) {
    if (!HasCommand("python3") || !HasCommand("xmllint")) GTEST_SKIP() << "python3 or xmllint is not installed";
    const ReadBackCase& c = GetParam();
    const std::string strReport =
        c.strDeclaration + test::ReportWithObjects(ReportObject("prdnum1", "311") + ReportObject("num11", "12.50") +
                                                   ReportObject("cusprdnum1", c.strItemCode));
    const test::ConversionResult result =
        test::ConvertReport(c.bytes == ReportBytes::AsGiven ? strReport : InUtf16(strReport, c.bytes), c.pszReportName);
    ASSERT_TRUE(result.output) << result.LastMessage();
    ASSERT_EQ(result.desktopFiles, std::vector<std::string>{PriceFileNameOf(c.pszReportName)});
    const bool bSound = c.strError.empty();
    EXPECT_EQ(result.LastMessage(), bSound ? test::CompletionMessage(1) : test::ErrorRowsMessage(1));
    if (!bSound) {
        EXPECT_NE(result.messages.back().strDetails.find("): " + c.strError + "\n"), std::string::npos)
            << result.messages.back().strDetails;
    }
    const std::string strForm = FormOf(c.pszReportName);
    EXPECT_EQ(WrittenItemCode(strForm, *result.output), c.strWritten);

    test::TempDir dir;
    const std::string strPath = dir / PriceFileNameOf(c.pszReportName);
    test::WriteFileBytes(strPath, *result.output);
    const std::vector<std::vector<std::string>> records = ReadWithReferenceReader(strForm, c.pszReadAs, strPath);
    if (strForm == "xml") {
        // Every document is well-formed, error rows or not.
        const CommandRun lint = RunCommand("xmllint --noout " + ShellQuoted(strPath) + " 2>&1");
        EXPECT_EQ(lint.nStatus, 0) << lint.strOut;
    }
    const std::size_t nItemField = strForm == "csv" ? 5 : 0;
    const auto readsAsMeant = [&](const std::vector<std::vector<std::string>>& read) {
        return read.size() == 1 && read[0].size() > nItemField && read[0][nItemField] == c.strMeant;
    };
    bool bReadAsMeant = readsAsMeant(records);
    if (strForm != "xml") {
        // A reader that splits lines first cuts at every line separator.
        bReadAsMeant = readsAsMeant(ReadWithReferenceReader(strForm, c.pszReadAs, strPath, true)) && bReadAsMeant;
        // A file read as UTF-8 is UTF-8 throughout, error rows or not.
        if (std::string(c.pszReadAs) == "utf-8" && HasCommand("iconv")) {
            const CommandRun strict =
                RunCommand("iconv -f UTF-8 -t UTF-8 " + ShellQuoted(strPath) + " 2>&1 >/dev/null");
            EXPECT_EQ(strict.nStatus, 0) << strict.strOut;
        }
    }
    if (bSound) {
        EXPECT_TRUE(bReadAsMeant) << "read back as " << (records.empty() ? "nothing" : records[0][nItemField]);
    } else if (!c.strMeant.empty()) {
        EXPECT_FALSE(bReadAsMeant) << "an error row, though it reads back as meant";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadBack, testing::ValuesIn(kReadBackCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Shows on several rows why an opening quote is an error, where the table above has just one row
// per file.
TEST(ReadBackRows, AnItemCodeOpeningWithAQuoteSwallowsTheRowsAfterIt) {
    if (!HasCommand("python3")) GTEST_SKIP() << "python3 is not installed";
    std::string strObjects;
    for (const char* pszItem : {"101", "&quot;6 IN SUB", "103", "104"})
        strObjects += ReportObject("num11", "55.72") + ReportObject("cusprdnum1", pszItem);
    const test::ConversionResult result = test::ConvertReport(test::ReportWithObjects(strObjects), kA006);
    EXPECT_EQ(result.outcome, ConversionOutcome::CompletedWithErrorRows);
    EXPECT_EQ(result.messages.back().strDetails,
              "row 2 (item \"6 IN SUB): the item code holds a double quote at its start\n");
    test::TempDir dir;
    const std::string strPath = dir / "a006price.txt";
    test::WriteFileBytes(strPath, *result.output);
    // Four rows are written but two records come back: row 1, and one made of rows 2 to 4, because
    // the quote opening row 2 is not closed and the field runs on over commas and line ends.
    EXPECT_EQ(ReadWithReferenceReader("text", "utf-8", strPath).size(), 2u);  // the reader that shows why
}

}  // namespace
}  // namespace tarvex
