#include "forms/CheckedPriceRowWriter.h"
#include "forms/PriceRowCheck.h"
#include "forms/PriceRowErrors.h"

#include "TestSupport.h"
#include "reference/ReportDocument.h"
#include "text/EightBitCharset.h"
#include "text/ShownValue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace tarvex {
namespace {

// Three forms stand for four file kinds: kXml is run against both KIND_DM01 and KIND_DD01.
enum Form { kText, kCsv, kXml };

struct RowCase {
    const char* pszName;
    Form form;
    // A pointer to member lets a table line choose the field to spoil, so one test body serves all
    // fields.
    std::string PriceRow::*pField;
    std::string strValue;
    std::string strReason;  // "" for a sound row
};

const RowCase kRowCases[] = {
    // The comma text form writes the item code and the amount only.
    {"TextItemCodeEmpty", kText, &PriceRow::strItemCode, "", "the item code is empty"},
    {"TextItemCodeComma", kText, &PriceRow::strItemCode, "7,07", "the item code holds a comma"},
    {"TextItemCodeCarriageReturn", kText, &PriceRow::strItemCode, "7\r07", "the item code holds a carriage return"},
    {"TextItemCodeLineFeed", kText, &PriceRow::strItemCode, "7\n07", "the item code holds a line feed"},
    {"TextItemCodeAllThree", kText, &PriceRow::strItemCode, "7,\r\n",
     "the item code holds a comma, a carriage return and a line feed"},
    {"TextAmountEmpty", kText, &PriceRow::strAmount, "", "the amount is empty"},
    {"TextAmountDecimalComma", kText, &PriceRow::strAmount, "12,50", "the amount \"12,50\" is not a number"},
    {"TextAmountLineFeedShown", kText, &PriceRow::strAmount, "12.50\n1", "the amount \"12.50\\x0A1\" is not a number"},
    {"TextAmountTwoPoints", kText, &PriceRow::strAmount, "1.2.3", "the amount \"1.2.3\" is not a number"},
    {"TextAmountPointLast", kText, &PriceRow::strAmount, "12.", "the amount \"12.\" is not a number"},
    {"TextAmountPointFirst", kText, &PriceRow::strAmount, ".5", "the amount \".5\" is not a number"},
    {"TextAmountPlus", kText, &PriceRow::strAmount, "+3", "the amount \"+3\" is not a number"},
    {"TextAmountMinusOnly", kText, &PriceRow::strAmount, "-", "the amount \"-\" is not a number"},
    {"TextAmountExponent", kText, &PriceRow::strAmount, "1e3", "the amount \"1e3\" is not a number"},
    {"TextAmountCurrency", kText, &PriceRow::strAmount, "$1.25", "the amount \"$1.25\" is not a number"},
    {"TextAmountPlain", kText, &PriceRow::strAmount, "12.50", ""},
    {"TextAmountNegative", kText, &PriceRow::strAmount, "-3", ""},
    {"TextAmountLeadingZero", kText, &PriceRow::strAmount, "0.5", ""},
    {"TextDescriptionQuoteNotWritten", kText, &PriceRow::strDescription, "6\" SUB", ""},
    {"TextOrderCodeLineFeedNotWritten", kText, &PriceRow::strOrderCode, "3\n11", ""},
    {"TextUnitPriceNotWritten", kText, &PriceRow::strUnitPrice, "n/a", ""},
    {"TextItemCodeQuote", kText, &PriceRow::strItemCode, "7\"07", ""},
    // The CSV form: no double quote, CR or LF in any of its seven values.
    {"CsvOrderCodeQuote", kCsv, &PriceRow::strOrderCode, "3\"11", "the order code holds a double quote"},
    {"CsvDescriptionQuote", kCsv, &PriceRow::strDescription, "6\" SUB", "the description holds a double quote"},
    {"CsvDescriptionQuoteAndLineFeed", kCsv, &PriceRow::strDescription, "6\"\nSUB",
     "the description holds a line feed and a double quote"},
    {"CsvUnitCodeCarriageReturn", kCsv, &PriceRow::strUnitCode, "C\rS", "the unit code holds a carriage return"},
    {"CsvAmountQuote", kCsv, &PriceRow::strAmount, "12\"50", "the amount \"12\"50\" is not a number"},
    {"CsvAmountEmpty", kCsv, &PriceRow::strAmount, "", "the amount is empty"},
    {"CsvUnitPriceLineFeed", kCsv, &PriceRow::strUnitPrice, "1\n25", "the unit price \"1\\x0A25\" is not a number"},
    {"CsvUnitPriceDecimalComma", kCsv, &PriceRow::strUnitPrice, "1,25", "the unit price \"1,25\" is not a number"},
    {"CsvUnitPriceEmpty", kCsv, &PriceRow::strUnitPrice, "", ""},
    {"CsvUnitPriceNegative", kCsv, &PriceRow::strUnitPrice, "-0.5", ""},
    {"CsvItemCodeEmpty", kCsv, &PriceRow::strItemCode, "", "the item code is empty"},
    {"CsvItemCodeQuote", kCsv, &PriceRow::strItemCode, "7\"07", "the item code holds a double quote"},
    {"CsvItemCodeLineFeed", kCsv, &PriceRow::strItemCode, "7\n07", "the item code holds a line feed"},
    {"CsvCustomerDescriptionQuote", kCsv, &PriceRow::strCustomerDescription, "\"HOT\"",
     "the customer description holds a double quote"},
    {"CsvCommaInValue", kCsv, &PriceRow::strDescription, "WINGS, HOT", ""},
    {"CsvCommaInItemCode", kCsv, &PriceRow::strItemCode, "7,07", "the item code holds a comma"},
    {"CsvApostropheAndBackslash", kCsv, &PriceRow::strDescription, "O'NEIL\\S 100%", ""},
    {"CsvReceivingFlagNotWritten", kCsv, &PriceRow::strReceivingUnitFlag, "\"", ""},
    // The XML forms: characters XML 1.0 allows, in UTF-8.
    {"XmlItemCodeEmpty", kXml, &PriceRow::strItemCode, "", "the item code is empty"},
    {"XmlItemCodeControl", kXml, &PriceRow::strItemCode, "7\x01", "the item code holds a character XML does not allow"},
    {"XmlItemCodeEscape", kXml, &PriceRow::strItemCode, "\x1B[2J",
     "the item code holds a character XML does not allow"},
    {"XmlItemCodeNulReference", kXml, &PriceRow::strItemCode, "7&#x0;",
     "the item code holds a reference that names no character"},
    {"XmlItemCodeControlReference", kXml, &PriceRow::strItemCode, "&#x1f;",
     "the item code holds a character XML does not allow"},
    {"XmlItemCodeSurrogateReference", kXml, &PriceRow::strItemCode, "&#xD800;",
     "the item code holds a reference that names no character"},
    {"XmlItemCodeReferenceTooLarge", kXml, &PriceRow::strItemCode, "&#x110000;",
     "the item code holds a reference that names no character"},
    {"XmlItemCodeReferenceManyDigits", kXml, &PriceRow::strItemCode, "&#x1000000000041;",
     "the item code holds a reference that names no character"},
    {"XmlItemCodeNonCharacterReference", kXml, &PriceRow::strItemCode, "&#xFFFE;",
     "the item code holds a reference that names no character"},
    {"XmlItemCodeNonCharacterRaw", kXml, &PriceRow::strItemCode, "7\xEF\xBF\xBF",
     "the item code holds a character XML does not allow"},
    {"XmlItemCodeLatin1Byte", kXml, &PriceRow::strItemCode, "CAF\xC9", "the item code holds bytes that are not UTF-8"},
    {"XmlItemCodeOverlong", kXml, &PriceRow::strItemCode, "\xC0\xAF", "the item code holds bytes that are not UTF-8"},
    {"XmlItemCodeEncodedSurrogate", kXml, &PriceRow::strItemCode, "\xED\xA0\x80",
     "the item code holds bytes that are not UTF-8"},
    {"XmlItemCodeCutSequence", kXml, &PriceRow::strItemCode, "7\xE2\x82",
     "the item code holds bytes that are not UTF-8"},
    {"XmlOrderCodeControl", kXml, &PriceRow::strOrderCode, "3\x7F\x02",
     "the order code holds a character XML does not allow"},
    {"XmlOrderCodeBoth", kXml, &PriceRow::strOrderCode, "\x02\xFF",
     "the order code holds a character XML does not allow and bytes that are not UTF-8"},
    {"XmlAmountNotNumber", kXml, &PriceRow::strAmount, "12,50", "the amount \"12,50\" is not a number"},
    {"XmlAmountControlShown", kXml, &PriceRow::strAmount, "1\x01", "the amount \"1\\x01\" is not a number"},
    {"XmlAmountEmpty", kXml, &PriceRow::strAmount, "", "the amount is empty"},
    {"XmlAmountNegative", kXml, &PriceRow::strAmount, "-3", ""},
    {"XmlItemCodeTabAndLineFeed", kXml, &PriceRow::strItemCode, "7\t0\n7\r", ""},
    {"XmlItemCodeQuoteAndMarkup", kXml, &PriceRow::strItemCode, "<7\"&'>", ""},
    {"XmlItemCodeReferenceTextReadsAsItsCharacter", kXml, &PriceRow::strItemCode, "&#xA9;&#x1F600;&#x9;",
     "the item code holds the text of a character reference"},
    {"XmlItemCodeIncompleteReference", kXml, &PriceRow::strItemCode, "&#x0", ""},
    {"XmlItemCodeDecimalReference", kXml, &PriceRow::strItemCode, "&#0;", ""},
    {"XmlItemCodeUtf8", kXml, &PriceRow::strItemCode, "CAF\xC3\x89 \xE2\x82\xAC \xF0\x9F\x98\x80", ""},
    {"XmlItemCodeComma", kXml, &PriceRow::strItemCode, "7,07", ""},
    {"XmlDescriptionNotWritten", kXml, &PriceRow::strDescription, "\x01\xFF\"", ""},
    {"XmlUnitPriceNotWritten", kXml, &PriceRow::strUnitPrice, "abc", ""},
};

class PriceRowRule : public testing::TestWithParam<RowCase> {};

TEST_P(PriceRowRule, GivesTheReasonOrNone) {
    const RowCase& rowCase = GetParam();
    // The row starts out sound and has one field overwritten, so a reason can only come from that
    // field. This relies on WorkedExampleRow passing in all forms, which a later test checks.
    PriceRow row = test::WorkedExampleRow();
    row.*rowCase.pField = rowCase.strValue;
    switch (rowCase.form) {
        case kText:
            EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_A006, row), rowCase.strReason);
            break;
        case kCsv:
            EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_A005_A021, row), rowCase.strReason);
            break;
        case kXml:
            // The two XML kinds must give the same reason for the same value, so a rule changed
            // for one of them alone fails here.
            EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DM01, row), rowCase.strReason);
            EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DD01, row), rowCase.strReason);
            break;
    }
}

// The case name becomes part of the test name, so it has to be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, PriceRowRule, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<RowCase>& info) { return std::string(info.param.pszName); });

// Every fault in every value of every form: a written value gives a reason
// naming it, a value the form does not write gives none.
TEST(PriceRowRule, EachFaultInEachValue) {
    const struct {
        std::string PriceRow::*pField;
        const char* pszName;
    } kFields[] = {
        {&PriceRow::strItemCode, "item code"},
        {&PriceRow::strAmount, "amount"},
        {&PriceRow::strOrderCode, "order code"},
        {&PriceRow::strDescription, "description"},
        {&PriceRow::strUnitCode, "unit code"},
        {&PriceRow::strUnitPrice, "unit price"},
        {&PriceRow::strCustomerDescription, "customer description"},
    };
    const struct {
        PriceFileKind kind;
        std::vector<std::string> faults;
        std::vector<std::string> writtenFields;
    } kForms[] = {
        {PriceFileKind::KIND_A006,
         {",", "\r", "\n", "\x01", "\x1E", "\xFF", "\xE2\x80\xA8", "\xC2\x85", "\xEF\xBF\xBF"},
         {"item code", "amount"}},
        {PriceFileKind::KIND_A005_A021,
         {"\"", "\r", "\n", "\x01", "\x1E", "\xFF", "\xE2\x80\xA9", "\xC2\x85", "\xEF\xBF\xBE"},
         {"item code", "amount", "order code", "description", "unit code", "unit price", "customer description"}},
        {PriceFileKind::KIND_DM01,
         {"\x01", "\x1F", "&#x0;", "&#xFFFF;", "\xFF", "\xC3(", "\xEF\xBF\xBE"},
         {"item code", "amount", "order code"}},
    };
    for (const auto& form : kForms) {
        for (const auto& field : kFields) {
            const bool bWritten = std::find(form.writtenFields.begin(), form.writtenFields.end(), field.pszName) !=
                                  form.writtenFields.end();
            for (const std::string& strFault : form.faults) {
                PriceRow row = test::WorkedExampleRow();
                (row.*field.pField).insert(1, strFault);
                const std::string strReason = CheckPriceRow(form.kind, row);
                const std::string strWhere =
                    std::to_string(static_cast<int>(form.kind)) + " " + field.pszName + " " + strFault;
                if (bWritten)
                    EXPECT_EQ(strReason.rfind(std::string("the ") + field.pszName + " ", 0), 0u)
                        << strWhere << ": " << strReason;
                else
                    EXPECT_EQ(strReason, "") << strWhere;
            }
        }
    }
}

TEST(PriceRowRule, EveryFormTakesTheSoundRowAndReportsSeveralFaultsInOneText) {
    // The tables above build on this row, so if this loop fails, look here before reading their
    // failures.
    for (PriceFileKind kind :
         {PriceFileKind::KIND_A006, PriceFileKind::KIND_A005_A021, PriceFileKind::KIND_DM01, PriceFileKind::KIND_DD01})
        EXPECT_EQ(CheckPriceRow(kind, test::WorkedExampleRow()), "") << static_cast<int>(kind);
    // A default row has both required values empty, and the two reasons are joined with "; ".
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_A006, PriceRow{}), "the item code is empty; the amount is empty");
    PriceRow row = test::WorkedExampleRow();
    // Reasons come out in an order fixed by the check: description, amount, customer description.
    // Each field adds its own reason, so the first fault does not hide the later ones.
    row.strDescription = "6\" SUB";
    row.strAmount = "1,5";
    row.strCustomerDescription = "A\nB";
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_A005_A021, row),
              "the description holds a double quote; the amount \"1,5\" is not a number; "
              "the customer description holds a line feed");
    // KIND_NONE has no form to check against, so even an empty row gives no reason.
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_NONE, PriceRow{}), "");
}

// The reader hands the XML kinds UTF-8, with U+FFFD for a byte the set has
// no character for.
TEST(PriceRowRule, XmlValuesOfAnEightBitReportAreCheckedAsThatSet) {
    PriceRow row = test::WorkedExampleRow();
    row.strItemCode = "CAF\xC3\x89";
    const EightBitCharset latin1 = EightBitCharset::Named("ISO-8859-1");
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DM01, row, &latin1), "");
    row.strItemCode = "CAF\xEF\xBF\xBD";
    const EightBitCharset ascii = EightBitCharset::Named("us-ascii");
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DM01, row, &ascii),
              "the item code holds a byte that US-ASCII has no character for");
    row.strItemCode = "7\xEF\xBF\xBD";  // 0x81, no character in windows-1252
    const EightBitCharset windows1252 = EightBitCharset::Named("cp1252");
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DD01, row, &windows1252),
              "the item code holds a byte that windows-1252 has no character for");
    row.strItemCode = "7&#x0;";
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DD01, row, &latin1),
              "the item code holds a reference that names no character");
    row.strItemCode = "7";
    row.strAmount = "\xC2\xBD";  // one half
    EXPECT_EQ(CheckPriceRow(PriceFileKind::KIND_DD01, row, &latin1), "the amount \"\xC2\xBD\" is not a number");
}

TEST(EightBitCharset, NamesAndConversions) {
    struct {
        const char* pszDeclared;
        const char* pszName;
        std::string strBytes;
        std::string strUtf8;
    } const kCases[] = {
        {"ISO-8859-1", "ISO-8859-1", "CAF\xC9 \xBD\x80", "CAF\xC3\x89 \xC2\xBD\xC2\x80"},
        {"iso_8859-1", "ISO-8859-1", "\xFF", "\xC3\xBF"},
        {"latin1", "ISO-8859-1", "\xE9", "\xC3\xA9"},
        {"Windows-1252", "windows-1252", "\x80\x93", "\xE2\x82\xAC\xE2\x80\x9C"},
        {"ISO-8859-15", "ISO-8859-15", "\xA4", "\xE2\x82\xAC"},
        {"ISO-8859-2", "ISO-8859-2", "\xA1", "\xC4\x84"},
        {"KOI8-R", "KOI8-R", "\xC1", "\xD0\xB0"},
        {"US-ASCII", "US-ASCII", "plain", "plain"},
        // Names iconv (and so libxml2) gives these sets.
        {"ISO_8859-1:1987", "ISO-8859-1", "\xE9", "\xC3\xA9"},
        {"437", "IBM437", "\x80", "\xC3\x87"},
        {"csPC8CodePage437", "IBM437", "\x80", "\xC3\x87"},
        {"850", "IBM850", "\x90", "\xC3\x89"},
        {"866", "IBM866", "\x80", "\xD0\x90"},
        {"csIBM866", "IBM866", "\x80", "\xD0\x90"},
        {"cskoi8r", "KOI8-R", "\xC1", "\xD0\xB0"},
        {"koi8", "KOI8", "\xC1\x80", "\xD0\xB0\xEF\xBF\xBD"},  // no box drawing
        // Mac OS Roman, under the names its readers use.
        {"macintosh", "macintosh", "\x8E\xDB", "\xC3\xA9\xE2\x82\xAC"},
        {"mac", "macintosh", "\x8E", "\xC3\xA9"},
        {"x-mac-roman", "macintosh", "\x8E", "\xC3\xA9"},
        {"csMacintosh", "macintosh", "\x8E", "\xC3\xA9"},
    };
    for (const auto& c : kCases) {
        const EightBitCharset charset = EightBitCharset::Named(c.pszDeclared);
        EXPECT_TRUE(charset.IsKnown()) << c.pszDeclared;
        EXPECT_EQ(charset.Name(), c.pszName) << c.pszDeclared;
        EXPECT_EQ(charset.ToUtf8(c.strBytes), c.strUtf8) << c.pszDeclared;
    }
    const EightBitCharset unknown = EightBitCharset::Named("EBCDIC-X");
    EXPECT_FALSE(unknown.IsKnown());
    EXPECT_EQ(unknown.Name(), "EBCDIC-X");
    EXPECT_EQ(unknown.ToUtf8("A\xC1"), "A\xEF\xBF\xBD");
}

// No set is returned when the report is UTF-8, whether by default, by declaration or by a byte
// order mark. The last case shows that the mark wins over a declaration of ISO-8859-1.
TEST(EightBitCharset, ComesFromTheReportsDeclaration) {
    const struct {
        std::string strReport;
        std::optional<std::string> name;
    } kCases[] = {
        {"<r/>", std::nullopt},
        {"<?xml version=\"1.0\"?><r/>", std::nullopt},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><r/>", std::nullopt},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", "ISO-8859-1"},
        {"<?xml version=\"1.0\" encoding='windows-1252'?><r/>", "windows-1252"},
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", std::nullopt},
    };
    for (const auto& c : kCases) {
        ReportDocument report;
        // A report that fails to load ends the whole test, since asking it for its declaration
        // would then say nothing useful.
        ASSERT_TRUE(report.LoadBytes(c.strReport.data(), c.strReport.size())) << c.strReport;
        const std::optional<EightBitCharset> charset = DeclaredEightBitCharset(report);
        // The result is reduced to an optional name, so that "no set" and "a set with the wrong
        // name" can be compared in one step.
        EXPECT_EQ(charset ? std::optional<std::string>(charset->Name()) : std::nullopt, c.name) << c.strReport;
    }
}

// Follows the text from a single error to the shortened list. An empty item code is spelled out as
// "no item code", so the brackets are never blank.
TEST(PriceRowErrorText, RowsItemCodesAndTheRest) {
    EXPECT_EQ(DescribePriceRowError({12, "707", "the amount \"12,50\" is not a number"}),
              "row 12 (item 707): the amount \"12,50\" is not a number");
    EXPECT_EQ(DescribePriceRowError({3, "", "the item code is empty"}), "row 3 (no item code): the item code is empty");

    std::vector<PriceRowError> errors;
    for (int i = 1; i <= 4; ++i) errors.push_back({i, std::to_string(i * 10), "the amount is empty"});
    const std::string strAll = DescribePriceRowErrors(errors);
    EXPECT_EQ(strAll,
              "row 1 (item 10): the amount is empty\nrow 2 (item 20): the amount is empty\n"
              "row 3 (item 30): the amount is empty\nrow 4 (item 40): the amount is empty\n");
    EXPECT_EQ(DescribePriceRowErrors({}), "");

    // Four rows with room for two leave two, which go into a closing count line.
    EXPECT_EQ(FirstErrorRows(strAll, 2),
              "row 1 (item 10): the amount is empty\nrow 2 (item 20): the amount is empty\n"
              "... and 2 more error rows.\n");
    // Cutting the text where "row 4" starts leaves the first three rows with their line feeds. One
    // row is left over, so the count line uses the singular.
    EXPECT_EQ(FirstErrorRows(strAll, 3), strAll.substr(0, strAll.rfind("row 4")) + "... and 1 more error row.\n");
    // When the rows just fit, the text comes back unchanged, without a count line.
    EXPECT_EQ(FirstErrorRows(strAll, 4), strAll);
    // A last row without its line feed still counts as a row: four rows, three shown, one more.
    EXPECT_EQ(FirstErrorRows(strAll.substr(0, strAll.size() - 1), 3),
              strAll.substr(0, strAll.rfind("row 4")) + "... and 1 more error row.\n");
    EXPECT_EQ(FirstErrorRows(""), "");
    // With no limit given, 1000 rows are shown. Of 1005 rows of four characters, five are dropped,
    // which takes off 5 * 4 = 20 characters and adds the count line.
    std::string strMany;
    for (int i = 0; i < 1005; ++i) strMany += "row\n";
    EXPECT_EQ(FirstErrorRows(strMany).size(),
              strMany.size() - 5 * 4 + std::string("... and 5 more error rows.\n").size());
}

// A run keeps only the first error rows and counts the rest: the message
// box lists them as it would list them all.
TEST(PriceRowErrorText, TheRestCountedListsAsTheRestGiven) {
    std::vector<PriceRowError> errors;
    for (int i = 1; i <= 5; ++i) errors.push_back({i, std::to_string(i * 10), "the amount is empty"});
    const std::string strAll = DescribePriceRowErrors(errors);
    // The two shorter lists stand for what a run keeps when five rows failed in all.
    const std::vector<PriceRowError> firstThree(errors.begin(), errors.begin() + 3);
    const std::vector<PriceRowError> firstFour(errors.begin(), errors.begin() + 4);
    // The second argument is the total number of error rows, not the number left out: three listed
    // of five gives "2 more". If the total equals the number listed, no count line is added.
    const std::string strThreeAndCount = DescribePriceRowErrors(firstThree, 5);
    EXPECT_EQ(strThreeAndCount, DescribePriceRowErrors(firstThree) + "... and 2 more error rows.\n");
    EXPECT_EQ(DescribePriceRowErrors(firstFour, 5), DescribePriceRowErrors(firstFour) + "... and 1 more error row.\n");
    EXPECT_EQ(DescribePriceRowErrors(errors, 5), strAll);
    // A count line already in the text has to be added to the rows cut now. With a limit of 1, two
    // listed rows are dropped and two were counted before, giving the same "4 more" as cutting the
    // full list of five.
    for (std::size_t nMaxRows : {1, 2, 3})
        EXPECT_EQ(FirstErrorRows(strThreeAndCount, nMaxRows), FirstErrorRows(strAll, nMaxRows)) << nMaxRows;
    // A row whose words only look like the count is a row like any other.
    EXPECT_EQ(FirstErrorRows("row 1\n... and 7 more error rows\nrow 3\n", 1), "row 1\n... and 2 more error rows.\n");
}

// Keeping only the first rows bounds the memory a run with many bad rows needs, while the total
// stays exact for the count line. Five rows beyond the limit are written to tell the two numbers
// apart.
TEST(CheckedRows, KeepTheFirstErrorRowsAndCountThemAll) {
    // Stands in for a real writer and only counts calls, which shows whether the checking writer
    // passes rows on.
    class NoWriter final : public PriceRowWriter {
    public:
        void WriteRow(PriceRow&) override { ++nRows; }
        int nRows = 0;
    } writer;
    CheckedPriceRowWriter rows(writer, PriceFileKind::KIND_A006, std::nullopt);
    PriceRow row;
    row.strItemCode = "707";  // no amount: an error row
    for (std::size_t i = 0; i < kErrorRowsInABox + 5; ++i) rows.WriteRow(row);
    // Error rows reach the inner writer as well: the check reports a row but does not hold it
    // back.
    EXPECT_EQ(writer.nRows, static_cast<int>(kErrorRowsInABox + 5));
    EXPECT_EQ(rows.ErrorRowCount(), kErrorRowsInABox + 5);
    // A wrong size ends the test here, because calling back() on an empty list in the next check
    // would be undefined.
    ASSERT_EQ(rows.ErrorRows().size(), kErrorRowsInABox);
    // Rows are numbered from 1, so if the first ones are kept, the last kept row has the limit as
    // its number. A list that kept the latest rows would end five higher.
    EXPECT_EQ(rows.ErrorRows().back().nRow, static_cast<std::int32_t>(kErrorRowsInABox));
}

TEST(PriceRowErrorText, ShownValuesAreSafeOnATerminal) {
    EXPECT_EQ(ShownValue("12.50"), "12.50");
    EXPECT_EQ(ShownValue("a\r\n\x1B[2J\x7F"), "a\\x0D\\x0A\\x1B[2J\\x7F");
    EXPECT_EQ(ShownValue("\xC2\x9B"
                         "1m"),
              "\\xC2\\x9B1m");  // a C1 control in UTF-8
    EXPECT_EQ(ShownValue("CAF\xC3\x89 \xC9"), "CAF\xC3\x89 \\xC9");
    // Line separators, at which a reader splitting lines would cut the message.
    EXPECT_EQ(ShownValue("A\xE2\x80\xA8"
                         "B\xE2\x80\xA9"
                         "C\xC2\x85"),
              "A\\xE2\\x80\\xA8B\\xE2\\x80\\xA9C\\xC2\\x85");
    EXPECT_EQ(ShownValue(std::string(50, '9'), nullptr, 40), std::string(40, '9') + "...");
    EXPECT_EQ(ShownValue("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", nullptr, 2), "\xE2\x82\xAC\xE2\x82\xAC...");
    const EightBitCharset latin1 = EightBitCharset::Named("ISO-8859-1");
    EXPECT_EQ(ShownValue("CAF\xC9", &latin1), "CAF\xC3\x89");
}

}  // namespace
}  // namespace tarvex
