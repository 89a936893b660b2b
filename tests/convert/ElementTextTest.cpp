#include "reference/ReportDocument.h"
#include "report/ElementText.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

struct TextCase {
    const char* pszName;
    const char* pszElement;  // the root element; its text is checked
    // Expected bytes in the document's own encoding, UTF-8 for the table's rows.
    const char* pszText;
};

void PrintTo(const TextCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// The root element's text, in a document without declaration (UTF-8). The
// walk's fast path, which reuses the caller's string, must give the same.
std::string TextOf(const std::string& strXml) {
    ReportDocument document;
    const ReportReadResult result = document.LoadBytes(strXml.data(), strXml.size());
    EXPECT_TRUE(result) << result.Description();
    // Starts non-empty so that a route which appends, or returns early on an empty element, shows
    // up: for <v/> the result must be "", not "stale".
    std::string strAssigned = "stale";
    AssignElementText(document.Root(), document.Encoding(), strAssigned);
    const std::string strText = ElementText(document.Root(), document.Encoding());
    EXPECT_EQ(strAssigned, strText);
    return strText;
}

// Only raw white space is condensed. In "a &#x20; b" the two raw blanks are separate runs of one
// and the referenced blank is kept, so three blanks stand between the letters. A reference that
// yields no character keeps its source spelling.
const TextCase kTextCases[] = {
    {"plain", "<v>12.50</v>", "12.50"},
    {"outerWhiteSpaceDropped", "<v>  \t 707 \n </v>", "707"},
    {"innerRunsBecomeOneBlank", "<v>CHICKEN \t\n  WINGS  HOT</v>", "CHICKEN WINGS HOT"},
    {"crLfIsWhiteSpace", "<v>a\r\n\r\nb</v>", "a b"},
    {"predefinedEntities", "<v>&amp;&lt;&gt;&quot;&apos;</v>", "&<>\"'"},
    {"decimalAndHexReferences", "<v>&#65;&#x42;&#x63;</v>", "ABc"},
    {"referencedWhiteSpaceIsKept", "<v>&#x20;a&#9;b&#xA;</v>", " a\tb\n"},
    {"referencedBlankBesideRawRun", "<v>a &#x20; b</v>", "a   b"},
    {"referenceToUtf8", "<v>&#xE9;&#x20AC;&#x1F600;</v>", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"rawUtf8Unchanged", "<v>caf\xC3\xA9</v>", "caf\xC3\xA9"},
    {"cdataKeepsWhiteSpace", "<v><![CDATA[  a  &amp; b ]]></v>", "  a  &amp; b "},
    {"cdataLineEndsBecomeLineFeeds", "<v><![CDATA[a\r\nb\rc\n]]></v>", "a\nb\nc\n"},
    {"emptyElement", "<v/>", ""},
    {"onlyWhiteSpace", "<v>   </v>", ""},
    {"firstChildElement", "<v><b>x</b>text</v>", ""},
    {"firstChildComment", "<v><!--c-->text</v>", ""},
    {"firstChildProcessingInstruction", "<v><?pi x?>text</v>", ""},
    {"textBeforeElement", "<v>text<b/></v>", "text"},
    {"blankReferenceIsNoNode", "<v>&#x20;<!--c-->text</v>", ""},
    {"blankReferenceThenText", "<v>&#x20;<![CDATA[x]]></v>", "x"},
    {"nulReferenceKeptAsWritten", "<v>a&#0;b</v>", "a&#0;b"},
    {"unknownEntityKeptAsWritten", "<v>a&foo;b</v>", "a&foo;b"},
    {"brokenReferenceKeptAsWritten", "<v>&#xZZ;&#;&#x;&#12</v>", "&#xZZ;&#;&#x;&#12"},
    {"loneAmpersandKept", "<v>a & b</v>", "a & b"},
    {"upperCaseHexMarkerIsNoReference", "<v>&#X41;</v>", "&#X41;"},
    {"surrogateKeptAsWritten", "<v>&#xD800;</v>", "&#xD800;"},
    {"beyondUnicodeKeptAsWritten", "<v>&#x110000;&#99999999999;</v>", "&#x110000;&#99999999999;"},
};

class ElementTextCase : public testing::TestWithParam<TextCase> {};

TEST_P(ElementTextCase, MatchesCondensedDecodedText) { EXPECT_EQ(TextOf(GetParam().pszElement), GetParam().pszText); }

INSTANTIATE_TEST_SUITE_P(Texts, ElementTextCase, testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(ElementText, DeclaredEightBitEncodingWritesReferencesAsOneByte) {
    const std::string strXml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><v>&#xE9;&#233;&#x20AC;\xE9</v>";
    // E9 hex and 233 decimal are the same number and fit one byte. 20AC hex is 8364, above 255, so
    // that reference stays as written, and the raw byte passes through unchanged.
    EXPECT_EQ(TextOf(strXml), "\xE9\xE9&#x20AC;\xE9");
}

TEST(ElementText, DeclaredUtf8OrByteOrderMarkMeansUtf8) {
    EXPECT_EQ(TextOf("<?xml version=\"1.0\" encoding=\"utf8\"?><v>&#xE9;</v>"), "\xC3\xA9");
    EXPECT_EQ(TextOf("<?xml version=\"1.0\"?><v>&#xE9;</v>"), "\xC3\xA9");
    // The byte order mark outranks the declaration: the reference becomes the two bytes C3 A9,
    // where a one-byte encoding would give E9 alone.
    EXPECT_EQ(TextOf("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?><v>&#xE9;</v>"), "\xC3\xA9");
}

TEST(ElementText, FirstChildNodeKinds) {
    ReportDocument document;
    const std::string strXml = "<r><a>t</a><b><e/></b><c><!--x--></c><d/><f>&#x20;<g/></f></r>";
    ASSERT_TRUE(document.LoadBytes(strXml.data(), strXml.size()));
    const pugi::xml_node root = document.Root();
    using Kind = FirstChildNode::Kind;
    EXPECT_EQ(FindFirstChildNode(root.child("a"), TextEncoding::Utf8).kind, Kind::Text);
    EXPECT_EQ(FindFirstChildNode(root.child("b"), TextEncoding::Utf8).kind, Kind::Element);
    EXPECT_EQ(FindFirstChildNode(root.child("c"), TextEncoding::Utf8).kind, Kind::Other);
    EXPECT_EQ(FindFirstChildNode(root.child("d"), TextEncoding::Utf8).kind, Kind::None);
    // The referenced blank ahead of g is passed over, so the element after it is the first child.
    const FirstChildNode first = FindFirstChildNode(root.child("f"), TextEncoding::Utf8);
    EXPECT_EQ(first.kind, Kind::Element);
    EXPECT_STREQ(first.element.name(), "g");
}

}  // namespace
}  // namespace tarvex
