#include "forms/XmlDocWriter.h"
#include "forms/XmlPriceRowWriter.h"
#include "forms/XmlPrinter.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// EXPECT_TRUE does not stop the test, so after a failed print the caller still compares whatever
// text reached the sink.
std::string Printed(const CXmlDocWriter& writer) {
    test::StringSink sink;
    EXPECT_TRUE(writer.Print(sink));
    return sink.strText;
}

TEST(XmlDocWriter, DocumentWithOnlyARoot) {
    CXmlDocWriter writer;
    writer.CreateDocument("old");
    writer.AddElement(writer.GetRoot(), "a", "abc");
    // A new document replaces the whole tree.
    writer.CreateDocument("r");
    EXPECT_EQ(Printed(writer), "<?xml version=\"1.0\" ?>\r\n<r />\r\n");
}

TEST(XmlDocWriter, PrintingKeepsTheDocumentForMoreElements) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    const std::string strFirst = Printed(writer);
    EXPECT_EQ(strFirst, "<?xml version=\"1.0\" ?>\r\n<r />\r\n");
    writer.AddElement(writer.GetRoot(), "later", "");
    EXPECT_EQ(Printed(writer), "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <later />\r\n</r>\r\n");
}

TEST(XmlDocWriter, NoDocumentIsNoPrint) {
    const CXmlDocWriter writer;
    test::StringSink sink;
    // Without CreateDocument there is no root to print. The status says so, and the sink must stay
    // untouched, without even a declaration.
    EXPECT_EQ(writer.Print(sink).status, XmlDocWriteStatus::DocumentIncomplete);
    EXPECT_EQ(sink.strText, "");
}

TEST(XmlDocWriter, ElementsAttributesAndIndentation) {
    CXmlDocWriter writer;
    writer.CreateDocument("root");
    pugi::xml_node empty = writer.AddElement(writer.GetRoot(), "empty", "");
    writer.SetElementAttribute(empty, "a", "1");
    writer.SetElementAttribute(empty, "b", "2");
    writer.SetElementAttribute(empty, "a", "3");  // keeps its place, takes the new value
    writer.SetElementAttribute(empty, "e", "");
    pugi::xml_node outer = writer.AddElement(writer.GetRoot(), "outer", "");
    writer.AddElement(writer.AddElement(outer, "mid", ""), "leaf", "x");
    EXPECT_EQ(Printed(writer),
              "<?xml version=\"1.0\" ?>\r\n"
              "<root>\r\n"
              "    <empty a=\"3\" b=\"2\" e=\"\" />\r\n"
              "    <outer>\r\n"
              "        <mid>\r\n"
              "            <leaf>x</leaf>\r\n"
              "        </mid>\r\n"
              "    </outer>\r\n"
              "</root>\r\n");
}

TEST(XmlDocWriter, TextBesideChildElementsStaysOnTheLine) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    pugi::xml_node mixed = writer.AddElement(writer.GetRoot(), "m", "text");
    // The text is already the first child of m, so c follows it: the line breaks after "text", and
    // c is indented one level deeper.
    writer.AddElement(mixed, "c", "");
    EXPECT_EQ(Printed(writer),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <m>text\r\n        <c />\r\n    </m>\r\n</r>\r\n");
}

// One value and the exact form it must take between the equals sign and the end of the tag.
struct EscapeCase {
    const char* pszName;
    const char* pszValue;
    const char* pszPrinted;  // the attribute as printed, quotes included
};

// GoogleTest finds this overload by argument lookup. Without it, a failure message would dump the
// struct's raw bytes, which are only pointers.
void PrintTo(const EscapeCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// A value holding a double quote is enclosed in single quotes, yet both kinds of quote are still
// escaped inside it. An ampersand stays bare only before "#x", at least one hex digit and a
// semicolon; "&#x12" lacks the semicolon and becomes "&amp;#x12".
const EscapeCase kEscapeCases[] = {
    {"ampersand", "A&B", "\"A&amp;B\""},
    {"markup", "<a>", "\"&lt;a&gt;\""},
    {"doubleQuoteSwitchesToSingleQuotes", "say \"hi\"", "'say &quot;hi&quot;'"},
    {"singleQuote", "it's", "\"it&apos;s\""},
    {"controlBytes", "a\tb\nc\rd\x01", "\"a&#x09;b&#x0A;c&#x0D;d&#x01;\""},
    {"highBytesUnchanged", "caf\xC3\xA9 \xE9", "\"caf\xC3\xA9 \xE9\""},
    {"hexReferencePassesThrough", "&#xA9; &#x1f600;", "\"&#xA9; &#x1f600;\""},
    {"incompleteHexReferenceIsEscaped", "&#xZZ; &#x &#x12", "\"&amp;#xZZ; &amp;#x &amp;#x12\""},
    {"hexReferenceCannotHideAQuote", "\"&#x' a='b;", "'&quot;&amp;#x&apos; a=&apos;b;'"},
    {"decimalReferenceIsEscaped", "&#169;", "\"&amp;#169;\""},
};

class AttributeEscape : public testing::TestWithParam<EscapeCase> {};

TEST_P(AttributeEscape, PrintsEscaped) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    writer.SetElementAttribute(writer.GetRoot(), "v", GetParam().pszValue);
    EXPECT_EQ(Printed(writer), std::string("<?xml version=\"1.0\" ?>\r\n<r v=") + GetParam().pszPrinted + " />\r\n");
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Values, AttributeEscape, testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The items after a price document's first are printed from their values:
// each value as the document printer prints it.
TEST_P(AttributeEscape, ElementPrinterPrintsTheSame) {
    test::StringSink sink;
    XmlElementPrinter printer(sink);
    printer.PrintStartTag(1, "r", {{"v", GetParam().pszValue}}, true);
    printer.Flush();
    EXPECT_EQ(sink.strText, std::string("    <r v=") + GetParam().pszPrinted + " />\r\n");
}

// Escaped as the rules say, a byte at a time.
std::string EscapedByTheRules(const std::string& strValue) {
    std::string strOut;
    for (std::size_t i = 0; i < strValue.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(strValue[i]);
        const std::size_t nReference = PassedThroughReferenceLength(strValue, i);
        if (nReference) {
            strOut.append(strValue, i, nReference);
            i += nReference - 1;
        } else if (ch == '&') {
            strOut += "&amp;";
        } else if (ch == '<') {
            strOut += "&lt;";
        } else if (ch == '>') {
            strOut += "&gt;";
        } else if (ch == '"') {
            strOut += "&quot;";
        } else if (ch == '\'') {
            strOut += "&apos;";
        } else if (ch < 0x20) {
            static const char kHex[] = "0123456789ABCDEF";
            strOut += "&#x";
            strOut += kHex[ch >> 4];
            strOut += kHex[ch & 0xF];
            strOut += ';';
        } else {
            strOut += static_cast<char>(ch);
        }
    }
    return strOut;
}

// Values longer than the printer's buffer, and references and escapes lying
// across its ends, whichever printer prints them.
TEST(XmlDocWriter, ValuesLongerThanTheBufferPrintWhole) {
    const std::string kPieces[] = {"plain text ", "&#xA9;", "<&>", "\x01\x1F", "'", "&#x1f600;", "&#x12"};
    for (std::size_t nLength : {10000u, 10923u, 70000u, 200000u}) {
        std::string strValue;
        for (std::size_t i = 0; strValue.size() < nLength; i = (i + 3) % std::size(kPieces)) strValue += kPieces[i];
        // One reference as long as the buffer, passed through whole.
        if (nLength == 200000u) strValue += "&#x" + std::string(70000, '0') + "41;";
        const std::string strExpected = "<r v=\"" + EscapedByTheRules(strValue) + "\" />\r\n";

        CXmlDocWriter writer;
        writer.CreateDocument("r");
        writer.SetElementAttribute(writer.GetRoot(), "v", strValue.c_str());
        EXPECT_EQ(Printed(writer), "<?xml version=\"1.0\" ?>\r\n" + strExpected) << nLength;

        test::StringSink sink;
        XmlElementPrinter printer(sink);
        printer.Write(std::string(65530, '-'));  // the buffer nearly full
        printer.PrintStartTag(0, "r", {{"v", strValue.c_str()}}, true);
        printer.Flush();
        EXPECT_EQ(sink.strText, std::string(65530, '-') + strExpected) << nLength;
    }
}

// A price document's first item is built and printed with the document, the
// others printed from their values: each the same text for the same values.
TEST(XmlDocWriter, ItemsFromValuesPrintAsTheBuiltItem) {
    std::vector<const char*> values{"", "707", "1"};
    for (const EscapeCase& escape : kEscapeCases) values.push_back(escape.pszValue);
    for (const char* pszValue : values) {
        SCOPED_TRACE(pszValue);
        test::TempDir dir;
        AtomicFileWriter file(dir / "dm01price.xml");
        ASSERT_TRUE(file.Open());
        XmlPriceRowWriter items(file, "06/01/2014");
        PriceRow values;
        values.strItemCode = pszValue;
        values.strOrderCode = std::string(pszValue) + "o";
        values.strReceivingUnitFlag = pszValue;
        values.strAmount = std::string("a") + pszValue;
        // The values, no values, and the same again: the first built, the rest not.
        for (int i = 0; i < 4; ++i) {
            PriceRow row = i % 2 == 0 ? values : PriceRow{};
            items.WriteRow(row);
        }
        ASSERT_TRUE(items.EndDocument());
        ASSERT_TRUE(file.Commit());
        const std::string strText = test::ReadFileBytes(dir / "dm01price.xml");
        // The items' texts, each from its start tag to the next.
        std::vector<std::string> printed;
        for (std::size_t i = strText.find("        <Item "); i != std::string::npos;) {
            const std::size_t nNext = strText.find("        <Item ", i + 1);
            printed.push_back(
                strText.substr(i, (nNext == std::string::npos ? strText.find("    </Group>") : nNext) - i));
            i = nNext;
        }
        ASSERT_EQ(printed.size(), 4u);
        EXPECT_EQ(printed[2], printed[0]);
        EXPECT_NE(printed[1], printed[0]);
        EXPECT_EQ(printed[3], printed[1]);
    }
}

TEST(XmlDocWriter, TextIsEscapedLikeValues) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    writer.AddElement(writer.GetRoot(), "t", "a&b<c>\"d'\n");
    EXPECT_EQ(Printed(writer),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <t>a&amp;b&lt;c&gt;&quot;d&apos;&#x0A;</t>\r\n</r>\r\n");
}

}  // namespace
}  // namespace tarvex
