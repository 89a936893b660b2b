// The row check seen through whole conversions: the price file is written
// exactly as it stands, and the completion message says whether it may be sent.
// CSV files are read back with Python's csv module and XML documents are
// checked with xmllint, as a receiving side would read them.

#include "TestSupport.h"

#ifndef _WIN32
#include "ShellCommand.h"
#endif

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

namespace tarvex {
namespace {

using test::ReportObject;

// The report texts of one item, as they stand between the tags (escaped).
struct ItemTexts {
    // The defaults make one sound row, so a case that changes a single field fails or passes
    // because of that field alone. The texts go into the report as they are, so a double quote has
    // to be spelled &quot; here, and a raw byte such as \xC9 reaches the reader unchanged.
    std::string strOrderCode = "311";
    std::string strDescription = "CHICKEN WINGS";
    std::string strUnitCode = "CS";
    std::string strAmount = "12.50";
    std::string strUnitPrice = "1.25";
    std::string strCustomerDescription = "WINGS HOT";
    std::string strItemCode = "707";
    // False leaves the num11 object out of the report altogether, which is not the same input as
    // an object with an empty text. The row is then written with an empty amount: "707,".
    bool bWithAmount = true;
};

// Builds a report of one item. The order of the objects matters: cusprdnum1 completes a row from
// the values that came before it, so it has to stay last. Text3 is sent with an empty text, yet
// its mere presence gives receivingunitsize="1" in the XML document.
std::string ItemReport(const ItemTexts& item, const std::string& strDeclaration = "") {
    std::string strObjects = ReportObject("prdnum1", item.strOrderCode) + ReportObject("prddsc1", item.strDescription) +
                             ReportObject("umcod1", item.strUnitCode) + ReportObject("prcbyum1", item.strUnitPrice) +
                             ReportObject("CusDescUpper1", item.strCustomerDescription) + ReportObject("Text3", "");
    // The amount also has to precede cusprdnum1; put after it, it would belong to the next row.
    if (item.bWithAmount) strObjects += ReportObject("num11", item.strAmount);
    strObjects += ReportObject("cusprdnum1", item.strItemCode);
    // An XML declaration counts only at the very start of a document, so it goes in front of the
    // finished report and not among the objects.
    return strDeclaration + test::ReportWithObjects(strObjects);
}

// Gives a changed copy of the default item, so a table entry shows nothing but its difference from
// the sound row. The callable must take its argument by reference; a change made to a copy would
// be lost.
template <typename Change>
ItemTexts With(Change change) {
    ItemTexts item;
    change(item);
    return item;
}

// The price document of one item with the given attribute texts, as printed.
std::string DocumentOfOneItem(const std::string& strItemCode, const std::string& strOrderCode,
                              const std::string& strAmount) {
    // The three texts bring their own quotation marks, because the printed document picks them by
    // value: a value holding a double quote stands in single quotes, as in xmlMarkupInItemCode.
    // The start date is the one ConvertReport uses when no date is passed to it.
    return "<?xml version=\"1.0\" ?>\r\n<emsfile>\r\n"
           "    <Group groupname=\"Corrowvale Weekly Pricing\" supplier=\"815\">\r\n"
           "        <Item itemcode=" +
           strItemCode +
           " recordtype=\"C\">\r\n"
           "            <Costs>\r\n"
           "                <Cost ordercode=" +
           strOrderCode + " receivingunitsize=\"1\" amount=" + strAmount +
           " startdate=\"06/01/2014\" />\r\n"
           "            </Costs>\r\n        </Item>\r\n    </Group>\r\n</emsfile>\r\n";
}

// Has to stay above kRunCases, which copies it while the globals are being set up. Within one
// source file that happens in order of definition; the same holds for kWorkedCsv.
const std::string kLatin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

struct RunCase {
    // Doubles as the test's name, so it must be unique and made of letters, digits or underscores,
    // as GoogleTest demands. The reader tests also name their temporary files after it.
    const char* pszName;
    // The first four characters are the kind code, and PriceFileNameOf copies them as they are.
    // Keep the code in lower case here, since the price file's name has it so.
    const char* pszReportName;  // decides the kind
    ItemTexts item;
    std::string strDeclaration;
    // Filled in for error cases too, because an error row is still written to the file as it
    // stands.
    std::string strPriceFile;  // its exact bytes
    // The reader tests search this text for " holds " and "XML does not allow" to choose what to
    // check. Rewording a message therefore also changes which cases they cover.
    std::string strError;      // the error row's text; "" when the file may be sent
};

// GoogleTest finds this function through the type's namespace and uses it to show a failing
// parameter. Without it the report would show the raw bytes of the structure.
void PrintTo(const RunCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// The default item in quoted form: order code, description, unit code, amount, unit price, item
// code, customer description. The item code alone is written as ="707", the form of a spreadsheet
// formula.
const std::string kWorkedCsv = "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n";

const RunCase kRunCases[] = {
    // Comma text: item code and amount.
    {"textPlainAmount", "a006-report.xml", {}, "", "707,12.50\r\n", ""},
    {"textNegativeAmount", "a006-report.xml", With([](ItemTexts& i) { i.strAmount = "-3"; }), "", "707,-3\r\n", ""},
    {"textAmountBelowOne", "a006-report.xml", With([](ItemTexts& i) { i.strAmount = "0.5"; }), "", "707,0.5\r\n", ""},
    {"textQuoteInDescriptionIsNotWritten", "a006-report.xml",
     With([](ItemTexts& i) { i.strDescription = "6&quot; SUB&#10;"; }), "", "707,12.50\r\n", ""},
    {"textCommaInItemCode", "a006-report.xml", With([](ItemTexts& i) { i.strItemCode = "7,07"; }), "", "7,07,12.50\r\n",
     "row 1 (item 7,07): the item code holds a comma"},
    {"textLineFeedInItemCode", "a006-report.xml", With([](ItemTexts& i) { i.strItemCode = "7&#10;07"; }), "",
     "7\r\n07,12.50\r\n", "row 1 (item 7\\x0A07): the item code holds a line feed"},
    {"textCarriageReturnInItemCode", "a006-report.xml", With([](ItemTexts& i) { i.strItemCode = "7&#13;07"; }), "",
     "7\r07,12.50\r\n", "row 1 (item 7\\x0D07): the item code holds a carriage return"},
    {"textDecimalComma", "a006-report.xml", With([](ItemTexts& i) { i.strAmount = "12,50"; }), "", "707,12,50\r\n",
     "row 1 (item 707): the amount \"12,50\" is not a number"},
    {"textNoAmount", "a006-report.xml", With([](ItemTexts& i) { i.bWithAmount = false; }), "", "707,\r\n",
     "row 1 (item 707): the amount is empty"},
    {"textEmptyItemCode", "a006-report.xml", With([](ItemTexts& i) { i.strItemCode = ""; }), "", ",12.50\r\n",
     "row 1 (no item code): the item code is empty"},
    // Quoted CSV: all seven values.
    {"csvWorkedExample", "a005-report.xml", {}, "", kWorkedCsv, ""},
    {"csvWorkedExampleA021", "a021-report.xml", {}, "", kWorkedCsv, ""},
    {"csvCommaInValues", "a005-report.xml", With([](ItemTexts& i) {
         i.strDescription = "WINGS, HOT";
         i.strCustomerDescription = ",";
     }),
     "", "\"311\",\"WINGS, HOT\",\"CS\",\"12.50\",\"1.25\",=\"707\",\",\"\r\n", ""},
    {"csvCommaInItemCode", "a005-report.xml", With([](ItemTexts& i) { i.strItemCode = "7,07"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"7,07\",\"WINGS HOT\"\r\n",
     "row 1 (item 7,07): the item code holds a comma"},
    {"csvNoUnitPrice", "a005-report.xml", With([](ItemTexts& i) { i.strUnitPrice = ""; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"\",=\"707\",\"WINGS HOT\"\r\n", ""},
    {"csvQuoteInOrderCode", "a005-report.xml", With([](ItemTexts& i) { i.strOrderCode = "3&quot;11"; }), "",
     "\"3\"11\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the order code holds a double quote"},
    {"csvQuoteInDescription", "a005-report.xml", With([](ItemTexts& i) { i.strDescription = "6&quot; SUB"; }), "",
     "\"311\",\"6\" SUB\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the description holds a double quote"},
    {"csvQuoteInUnitCode", "a005-report.xml", With([](ItemTexts& i) { i.strUnitCode = "&quot;"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"\"\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the unit code holds a double quote"},
    {"csvQuoteInAmount", "a005-report.xml", With([](ItemTexts& i) { i.strAmount = "12&quot;50"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12\"50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the amount \"12\"50\" is not a number"},
    {"csvQuoteInUnitPrice", "a005-report.xml", With([](ItemTexts& i) { i.strUnitPrice = "1&quot;"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1\"\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the unit price \"1\"\" is not a number"},
    {"csvQuoteInItemCode", "a021-report.xml", With([](ItemTexts& i) { i.strItemCode = "7&quot;07"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"7\"07\",\"WINGS HOT\"\r\n",
     "row 1 (item 7\"07): the item code holds a double quote"},
    {"csvQuoteInCustomerDescription", "a005-report.xml",
     With([](ItemTexts& i) { i.strCustomerDescription = "&quot;HOT&quot;"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"\"HOT\"\"\r\n",
     "row 1 (item 707): the customer description holds a double quote"},
    {"csvLineFeedInDescription", "a005-report.xml", With([](ItemTexts& i) { i.strDescription = "WINGS&#10;HOT"; }), "",
     "\"311\",\"WINGS\r\nHOT\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the description holds a line feed"},
    {"csvCarriageReturnInCustomerDescription", "a005-report.xml",
     With([](ItemTexts& i) { i.strCustomerDescription = "WINGS&#13;HOT"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"707\",\"WINGS\rHOT\"\r\n",
     "row 1 (item 707): the customer description holds a carriage return"},
    {"csvLineFeedInItemCode", "a005-report.xml", With([](ItemTexts& i) { i.strItemCode = "7&#10;07"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1.25\",=\"7\r\n07\",\"WINGS HOT\"\r\n",
     "row 1 (item 7\\x0A07): the item code holds a line feed"},
    {"csvDecimalCommaUnitPrice", "a005-report.xml", With([](ItemTexts& i) { i.strUnitPrice = "1,25"; }), "",
     "\"311\",\"CHICKEN WINGS\",\"CS\",\"12.50\",\"1,25\",=\"707\",\"WINGS HOT\"\r\n",
     "row 1 (item 707): the unit price \"1,25\" is not a number"},
    // XML price document: item code, order code, amount.
    {"xmlWorkedExample", "dm01-report.xml", {}, "", DocumentOfOneItem("\"707\"", "\"311\"", "\"12.50\""), ""},
    {"xmlNegativeAmountDd01", "dd01-report.xml", With([](ItemTexts& i) { i.strAmount = "-3"; }), "",
     DocumentOfOneItem("\"707\"", "\"311\"", "\"-3\""), ""},
    {"xmlMarkupInItemCode", "dm01-report.xml",
     With([](ItemTexts& i) { i.strItemCode = "&lt;7&quot;&amp;&apos;&gt;&#9;&#10;"; }), "",
     DocumentOfOneItem("'&lt;7&quot;&amp;&apos;&gt;&#x09;&#x0A;'", "\"311\"", "\"12.50\""), ""},
    {"xmlControlCharacterInItemCode", "dm01-report.xml", With([](ItemTexts& i) { i.strItemCode = "7&#x1;"; }), "",
     DocumentOfOneItem("\"7&#x01;\"", "\"311\"", "\"12.50\""),
     "row 1 (item 7\\x01): the item code holds a character XML does not allow"},
    {"xmlNulReferencePassedThrough", "dd01-report.xml", With([](ItemTexts& i) { i.strOrderCode = "3&amp;#x0;"; }), "",
     DocumentOfOneItem("\"707\"", "\"3&#x0;\"", "\"12.50\""),
     "row 1 (item 707): the order code holds a reference that names no character"},
    {"xmlBytesThatAreNotUtf8", "dm01-report.xml", With([](ItemTexts& i) { i.strOrderCode = "CAF\xC9"; }), "",
     DocumentOfOneItem("\"707\"", "\"CAF\xEF\xBF\xBD\"", "\"12.50\""),
     "row 1 (item 707): the order code holds bytes that are not UTF-8"},
    {"xmlDecimalComma", "dm01-report.xml", With([](ItemTexts& i) { i.strAmount = "12,50"; }), "",
     DocumentOfOneItem("\"707\"", "\"311\"", "\"12,50\""), "row 1 (item 707): the amount \"12,50\" is not a number"},
    {"xmlLatin1IsConverted", "dm01-report.xml", With([](ItemTexts& i) {
         i.strItemCode = "CAF\xC9";
         i.strOrderCode = "&#xE9;\xBD";
     }),
     kLatin1, DocumentOfOneItem("\"CAF\xC3\x89\"", "\"\xC3\xA9\xC2\xBD\"", "\"12.50\""), ""},
    {"xmlWindows1252IsConverted", "dd01-report.xml", With([](ItemTexts& i) { i.strItemCode = "\x80\x93"; }),
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n",
     DocumentOfOneItem("\"\xE2\x82\xAC\xE2\x80\x9C\"", "\"311\"", "\"12.50\""), ""},
    {"xmlAsciiReportWithLatin1Byte", "dm01-report.xml", With([](ItemTexts& i) { i.strItemCode = "CAF\xC9"; }),
     "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", DocumentOfOneItem("\"CAF\xEF\xBF\xBD\"", "\"311\"", "\"12.50\""),
     "row 1 (item CAF\xEF\xBF\xBD): the item code holds a byte that US-ASCII has no character for"},
};

// The price file's name, from the report's.
std::string PriceFileNameOf(const RunCase& runCase) {
    // Takes exactly four characters, so a report name in the table must not be shorter than that.
    const std::string strCode(runCase.pszReportName, 4);
    // Codes with an "a" give text files, of which a006 is the comma text and the others are CSV;
    // the rest give XML. So "a006-report.xml" leads to "a006price.txt" and "dm01-report.xml" to
    // "dm01price.xml".
    return strCode + (strCode[0] == 'a' ? strCode == "a006" ? "price.txt" : "price.csv" : "price.xml");
}

// Holds no state of its own. It gives the parameterised test a suite name and access to its
// RunCase.
class PriceCheckRun : public testing::TestWithParam<RunCase> {};

// Runs one table entry through a whole conversion. An empty strError decides the outcome, the
// message and the details together, while the file's bytes are compared in the same way for sound
// rows and error rows.
TEST_P(PriceCheckRun, WritesTheFileAsEverAndSaysWhetherToSendIt) {
    const RunCase& runCase = GetParam();
    const test::ConversionResult result =
        test::ConvertReport(ItemReport(runCase.item, runCase.strDeclaration), runCase.pszReportName);
    const bool bSendable = runCase.strError.empty();
    EXPECT_EQ(result.outcome, bSendable ? ConversionOutcome::Completed : ConversionOutcome::CompletedWithErrorRows);
    // Stops the test here if the count is wrong, since the lines below index the first message.
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].meaning, MessageMeaning::Completion);
    EXPECT_EQ(result.messages[0].icon, MessageIcon::Information);
    EXPECT_EQ(result.LastMessage(), bSendable ? test::CompletionMessage(1) : test::ErrorRowsMessage(1));
    // The details hold one line for an error row, ended by a line feed, and stay empty when the
    // file may be sent.
    EXPECT_EQ(result.messages[0].strDetails, bSendable ? "" : runCase.strError + "\n");
    EXPECT_TRUE(result.bEnded);
    EXPECT_EQ(result.desktopFiles, std::vector<std::string>{PriceFileNameOf(runCase)});
    EXPECT_EQ(result.output, runCase.strPriceFile);
}

// Names the tests after pszName, so a failure names its case and not a bare index.
INSTANTIATE_TEST_SUITE_P(Cases, PriceCheckRun, testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Follows one report through both ways of treating a section's values. Text rows keep the last
// amount, so "2,00" spoils rows 2 and 3; an XML row uses it up, so row 3 fails for an empty amount
// instead.
TEST(PriceCheckRows, NumberedInFileOrderWithTheirItemCodes) {
    // Row 1 is sound; row 2 has a decimal comma; row 3 of the same section
    // keeps that amount, and row 4 has no item code.
    const std::string strReport = test::ReportWithObjects(
        ReportObject("num11", "1.00") + ReportObject("cusprdnum1", "100") + ReportObject("num11", "2,00") +
        ReportObject("cusprdnum1", "200") + ReportObject("cusprdnum1", "300") + ReportObject("num11", "4") +
        ReportObject("cusprdnum1", ""));
    const test::ConversionResult result = test::ConvertReport(strReport, "a006-report.xml");
    // Rows 2 and 3 are written with their decimal comma, although a reader of the file would then
    // see three values in them.
    EXPECT_EQ(result.output, "100,1.00\r\n200,2,00\r\n300,2,00\r\n,4\r\n");
    EXPECT_EQ(result.LastMessage(), test::ErrorRowsMessage(3));
    // Row numbers count the rows of the file from 1, sound ones included, so the first row
    // reported here is row 2.
    EXPECT_EQ(result.messages.back().strDetails,
              "row 2 (item 200): the amount \"2,00\" is not a number\n"
              "row 3 (item 300): the amount \"2,00\" is not a number\n"
              "row 4 (no item code): the item code is empty\n");

    // The XML row consumes the amount, so the next row of the section has none.
    const test::ConversionResult xml = test::ConvertReport(strReport, "dd01-report.xml");
    EXPECT_EQ(xml.messages.back().strDetails,
              "row 2 (item 200): the amount \"2,00\" is not a number\n"
              "row 3 (item 300): the amount is empty\n"
              "row 4 (no item code): the item code is empty\n");

    // The next run starts from no errors.
    EXPECT_EQ(test::ConvertReport(ItemReport({}), "a006-report.xml").LastMessage(), test::CompletionMessage(1));
}

// A signed sixteen-bit count ends at 32767, and 40000 cut down to it would show as -25536.
TEST(PriceCheckRows, CountBeyondSixteenBitsIsShownWhole) {
    std::string strObjects;
    // There is no num11 object, so the amount is empty in each of these rows and the number of
    // error rows equals the number of rows.
    for (int i = 0; i < 40000; ++i) strObjects += ReportObject("cusprdnum1", "7");
    const test::ConversionResult result = test::ConvertReport(test::ReportWithObjects(strObjects), "a006-report.xml");
    EXPECT_EQ(result.LastMessage(), test::ErrorRowsMessage(40000));
    EXPECT_EQ(result.outcome, ConversionOutcome::CompletedWithErrorRows);
}

#ifndef _WIN32  // the reference readers are Linux tools
using test::CommandRun;
using test::RunCommand;
using test::ShellQuoted;

// Records as Python's csv module reads a file: fields split by \x1F, records
// ended by \x1E. The file is read twice: as the csv documentation says
// (newline=''), and as a plain open() does, which turns a lone CR into a line
// end. The item code's ="..." is read as a spreadsheet reads that formula,
// whose text may hold a double quote only doubled.
std::vector<std::string> ReadWithPythonCsv(const test::TempDir& dir, const std::string& strCsvPath) {
    const std::string strScript = dir / "read_csv.py";
    // Latin-1 gives each byte one character, so no byte can make the reading fail and all come
    // back unchanged. The formula step keeps ="707" as it is, while ="7"07" holds a lone quote and
    // becomes "(no formula)", which matches no expected value. A row split into too few fields
    // skips that step. \x1D closes each of the two readings.
    test::WriteFileBytes(
        strScript,
        "import csv, re, sys\n"
        "def formula(field):\n"
        "    m = re.fullmatch(r'=\"((?:[^\"]|\"\")*)\"', field, re.S)\n"
        "    return '=\"' + m.group(1).replace('\"\"', '\"') + '\"' if m else '(no formula)'\n"
        "for newline in ('', None):\n"
        "    with open(sys.argv[1], encoding='latin-1', newline=newline) as f:\n"
        "        rows = [r[:5] + [formula(r[5])] + r[6:] if len(r) > 5 else r for r in csv.reader(f)]\n"
        "    text = ''.join('\\x1f'.join(r) + '\\x1e' for r in rows)\n"
        "    sys.stdout.buffer.write(text.encode('latin-1') + b'\\x1d')\n");
    const CommandRun run = RunCommand("python3 " + ShellQuoted(strScript) + " " + ShellQuoted(strCsvPath));
    EXPECT_EQ(run.nStatus, 0);
    std::vector<std::string> readings;
    // Cuts the output at each \x1D: "A\x1DB\x1D" gives "A" and "B". Text after the last mark is
    // dropped, so a script that broke off midway yields fewer readings.
    for (std::size_t nStart = 0, nEnd; (nEnd = run.strOut.find('\x1d', nStart)) != std::string::npos; nStart = nEnd + 1)
        readings.push_back(run.strOut.substr(nStart, nEnd - nStart));
    // ASSERT_EQ cannot be used in a function that returns a value, so the caller repeats this
    // check as an assertion before it indexes the readings.
    EXPECT_EQ(readings.size(), 2u);
    return readings;
}

// A report text as the reader gives it, for the few references the CSV cases use.
std::string Decoded(std::string strText) {
    // std::pair deduces const char* for both members of the three pairs, which gives the braced
    // list the single element type it needs.
    for (const auto& [pszReference, pszCharacter] :
         {std::pair{"&quot;", "\""}, std::pair{"&#10;", "\n"}, std::pair{"&#13;", "\r"}}) {
        // Searches again from the start after each replacement, so "&quot;HOT&quot;" takes two
        // passes. The loop ends because no replacement contains the reference it stands for. A CSV
        // case with a reference outside this list would keep it undecoded and fail to match.
        for (std::size_t nAt; (nAt = strText.find(pszReference)) != std::string::npos;)
            strText.replace(nAt, std::strlen(pszReference), pszCharacter);
    }
    return strText;
}

TEST(PriceCheckReaders, CsvFilesReadBackUnlessTheyHoldErrorRows) {
    test::TempDir dir;
    // Counted so that the test cannot pass by skipping the whole table, for example after a change
    // to the file names.
    int nCsvCases = 0;
    for (const RunCase& runCase : kRunCases) {
        if (PriceFileNameOf(runCase).find(".csv") == std::string::npos) continue;
        ++nCsvCases;
        const test::ConversionResult result =
            test::ConvertReport(ItemReport(runCase.item, runCase.strDeclaration), runCase.pszReportName);
        // Ends the test if no price file was there, because the output is dereferenced below.
        ASSERT_TRUE(result.output) << runCase.pszName;
        const std::string strCsvPath = dir / (std::string(runCase.pszName) + ".csv");
        test::WriteFileBytes(strCsvPath, *result.output);
        // The row's values as they should read back; the item code keeps its ="..." wrapping.
        const ItemTexts& item = runCase.item;
        // Built from the item and not from strPriceFile, so the comparison asks whether the values
        // survive the file and not whether the file has the expected bytes.
        const std::string strMeant = Decoded(item.strOrderCode) + "\x1f" + Decoded(item.strDescription) + "\x1f" +
                                     Decoded(item.strUnitCode) + "\x1f" + Decoded(item.strAmount) + "\x1f" +
                                     Decoded(item.strUnitPrice) + "\x1f=\"" + Decoded(item.strItemCode) + "\"\x1f" +
                                     Decoded(item.strCustomerDescription) + "\x1e";
        const std::vector<std::string> readings = ReadWithPythonCsv(dir, strCsvPath);
        ASSERT_EQ(readings.size(), 2u);
        // A sound row has to survive both readings; for a value the form cannot hold, one
        // differing reading is enough. A line feed was written as CR LF: the newline='' reading
        // keeps both characters and differs, while the plain one turns them back into a line feed
        // and agrees. A lone carriage return does the opposite.
        if (runCase.strError.empty()) {
            EXPECT_EQ(readings[0], strMeant) << runCase.pszName;
            EXPECT_EQ(readings[1], strMeant) << runCase.pszName;
        } else if (runCase.strError.find(" holds ") != std::string::npos) {
            // A value the form cannot carry; an amount that is no number reads back, but is of no use.
            EXPECT_TRUE(readings[0] != strMeant || readings[1] != strMeant) << runCase.pszName << " reads back";
        }
    }
    EXPECT_GT(nCsvCases, 10);
}

TEST(PriceCheckReaders, XmlDocumentsPassXmllintUnlessTheyHoldErrorRows) {
    test::TempDir dir;
    for (const RunCase& runCase : kRunCases) {
        if (PriceFileNameOf(runCase).find(".xml") == std::string::npos) continue;
        const test::ConversionResult result =
            test::ConvertReport(ItemReport(runCase.item, runCase.strDeclaration), runCase.pszReportName);
        ASSERT_TRUE(result.output) << runCase.pszName;
        const std::string strPath = dir / (std::string(runCase.pszName) + ".xml");
        test::WriteFileBytes(strPath, *result.output);
        // The document itself is not printed back, and the error stream joins the output so that a
        // failure below can show what xmllint said.
        const CommandRun run = RunCommand("xmllint --noout " + ShellQuoted(strPath) + " 2>&1");
        // Error rows with a decimal comma or with replaced bytes still make a well-formed
        // document, so xmllint has no say on them and neither branch checks them.
        if (runCase.strError.empty()) {
            EXPECT_EQ(run.nStatus, 0) << runCase.pszName << ": " << run.strOut;
        } else if (runCase.strError.find("XML does not allow") != std::string::npos) {
            // A reference such as &#x01; or &#x0; names a character that XML 1.0 forbids even as a
            // reference, so the parser has to refuse the file.
            EXPECT_NE(run.nStatus, 0) << runCase.pszName << " is well-formed after all";
        }
    }
}

#endif
}  // namespace
}  // namespace tarvex
