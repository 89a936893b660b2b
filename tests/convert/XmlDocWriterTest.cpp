/*
 * These tests pin the exact bytes CXmlDocWriter prints for small documents built in memory. Each
 * one calls CreateDocument, adds elements or attributes below GetRoot, then compares the whole
 * output, with its declaration, CR LF line ends and four-blank indentation. The handles that
 * AddElement returns serve as targets for later calls, so parents are made before their children.
 * Escaping has its own table of values, run through one parameterised test.
 */
#include "forms/XmlDocWriter.h"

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

TEST(XmlDocWriter, TextIsEscapedLikeValues) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    writer.AddElement(writer.GetRoot(), "t", "a&b<c>\"d'\n");
    EXPECT_EQ(Printed(writer),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <t>a&amp;b&lt;c&gt;&quot;d&apos;&#x0A;</t>\r\n</r>\r\n");
}

}  // namespace
}  // namespace tarvex
