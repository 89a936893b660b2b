// The report reader against the reference implementation: every element of
// every document must have the same name, the same text and the same kind of
// first child node in both.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <vector>

#include "RandomDocuments.h"
#include "reference/ReportDocument.h"
#include "report/ElementText.h"

namespace tarvex::test {
namespace {

using Kind = FirstChildNode::Kind;

const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::None:
            return "none";
        case Kind::Text:
            return "text";
        case Kind::Element:
            return "element";
        case Kind::Other:
            return "other";
    }
    return "?";
}

// The reference reads a report the way the product always has: LoadFile with
// the encoding left to the parser, white-space condensing on (its default).
// LoadFile on a stream turns CR LF and a lone CR into LF, as our loader does.
std::unique_ptr<TiXmlDocument> LoadWithReference(const std::string& strBytes) {
    auto document = std::make_unique<TiXmlDocument>();
    std::FILE* pFile = std::tmpfile();
    if (!pFile) {
        ADD_FAILURE() << "cannot create a temporary file";
        return document;
    }
    std::fwrite(strBytes.data(), 1, strBytes.size(), pFile);
    std::rewind(pFile);
    document->LoadFile(pFile, TIXML_ENCODING_UNKNOWN);
    std::fclose(pFile);
    return document;
}

std::string ReferenceText(const TiXmlElement& element) {
    const char* pszText = element.GetText();
    return pszText ? pszText : "";
}

Kind ReferenceFirstChildKind(const TiXmlElement& element) {
    const TiXmlNode* pChild = element.FirstChild();
    if (!pChild) return Kind::None;
    if (pChild->ToElement()) return Kind::Element;
    if (pChild->ToText()) return Kind::Text;
    return Kind::Other;  // comment, processing instruction
}

std::vector<pugi::xml_node> ChildElements(pugi::xml_node node) {
    std::vector<pugi::xml_node> children;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) children.push_back(child);
    return children;
}

std::vector<const TiXmlElement*> ChildElements(const TiXmlElement& element) {
    std::vector<const TiXmlElement*> children;
    for (const TiXmlElement* pChild = element.FirstChildElement(); pChild; pChild = pChild->NextSiblingElement())
        children.push_back(pChild);
    return children;
}

struct Tally {
    long nElements = 0;
    long nTexts = 0;  // elements with a non-empty text
};

// Walks both trees side by side, without recursion; the first difference,
// with the path of the element where it shows, or success.
testing::AssertionResult ReadAlike(const std::string& strBytes, Tally* pTally = nullptr) {
    ReportDocument ours;
    const ReportReadResult loaded = ours.LoadBytes(strBytes.data(), strBytes.size());
    const std::unique_ptr<TiXmlDocument> reference = LoadWithReference(strBytes);
    if (reference->Error())
        return testing::AssertionFailure() << "the reference rejects the document: " << reference->ErrorDesc();
    if (!loaded) return testing::AssertionFailure() << "our reader rejects the document: " << loaded.Description();
    const TiXmlElement* pReferenceRoot = reference->RootElement();
    if (!pReferenceRoot || !ours.Root()) return testing::AssertionFailure() << "a root element is missing";

    struct Pair {
        pugi::xml_node ours;
        const TiXmlElement* pReference;
        std::string strPath;
    };
    std::vector<Pair> pending{{ours.Root(), pReferenceRoot, "/"}};
    while (!pending.empty()) {
        const Pair pair = pending.back();
        pending.pop_back();
        const std::string strPath = pair.strPath + pair.pReference->Value();
        if (std::string(pair.ours.name()) != pair.pReference->Value())
            return testing::AssertionFailure()
                   << "at " << Printable(strPath) << " our element is named " << Printable(pair.ours.name());
        const FirstChildNode first = FindFirstChildNode(pair.ours, ours.Encoding());
        const Kind referenceKind = ReferenceFirstChildKind(*pair.pReference);
        if (first.kind != referenceKind)
            return testing::AssertionFailure()
                   << "at " << Printable(strPath) << " the first child node is " << KindName(first.kind) << " for us, "
                   << KindName(referenceKind) << " for the reference";
        const std::string strOurs = ElementText(pair.ours, ours.Encoding());
        const std::string strReference = ReferenceText(*pair.pReference);
        if (strOurs != strReference)
            return testing::AssertionFailure()
                   << "at " << Printable(strPath) << " the text is\n  ours:      \"" << Printable(strOurs)
                   << "\"\n  reference: \"" << Printable(strReference) << "\"";
        if (pTally) {
            ++pTally->nElements;
            if (!strOurs.empty()) ++pTally->nTexts;
        }
        const auto ourChildren = ChildElements(pair.ours);
        const auto referenceChildren = ChildElements(*pair.pReference);
        if (ourChildren.size() != referenceChildren.size())
            return testing::AssertionFailure() << "at " << Printable(strPath) << " we see " << ourChildren.size()
                                               << " child elements, the reference " << referenceChildren.size();
        for (std::size_t i = ourChildren.size(); i-- > 0;)
            pending.push_back({ourChildren[i], referenceChildren[i], strPath + "[" + std::to_string(i + 1) + "]/"});
    }
    return testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------

TEST(ReaderDifferential, GeneratedReportsReadAlike) {
    constexpr std::uint64_t kDocuments = 400;
    Tally tally;
    long nByDeclaration[5] = {};
    for (std::uint64_t nSeed = 1; nSeed <= kDocuments; ++nSeed) {
        const GeneratedReport report = GenerateReport(nSeed);
        ++nByDeclaration[static_cast<int>(report.declaration)];
        EXPECT_TRUE(ReadAlike(report.strBytes, &tally)) << "seed " << nSeed << ", document:\n"
                                                        << Printable(report.strBytes);
    }
    // Guards against a generator that drifts into trivial documents.
    for (long nCount : nByDeclaration) EXPECT_GT(nCount, 40);
    EXPECT_GT(tally.nElements, 10 * static_cast<long>(kDocuments));
    EXPECT_GT(tally.nTexts, 2 * static_cast<long>(kDocuments));
}

struct DocumentCase {
    const char* pszName;
    const char* pszDocument;
};

void PrintTo(const DocumentCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// Each shape once by hand, so that none depends on what the generator happens to draw.
const DocumentCase kDocumentCases[] = {
    {"outerWhiteSpaceDropped", "<r><v> \t\r\n 707 \n\t</v></r>"},
    {"innerRunsBecomeOneBlank", "<r><v>CHICKEN \t\n\r\n  WINGS\v\fHOT</v></r>"},
    {"predefinedEntities", "<r><v>&amp;&lt;&gt;&quot;&apos; &amp;amp;</v></r>"},
    {"decimalAndHexReferences", "<r><v>&#65;&#x42;&#x063;&#0068;&#x5a;&#x7A;</v></r>"},
    {"referencedWhiteSpaceKept", "<r><v>&#x20;a&#9;b&#xA;c&#xD;&#32;</v><w> &#x20; x &#10; </w></r>"},
    {"onlyReferencedBlankIsNoNode", "<r><v>&#x20;</v><w>&#x20;&#9;<x/></w><y> &#xA; <!--c--></y></r>"},
    {"referencesToUtf8", "<?xml version=\"1.0\"?><r><v>&#xE9;&#x20AC;&#x1F600;&#233;</v></r>"},
    {"referencesToOneByte", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><v>&#xE9;&#255;&#x41;</v></r>"},
    {"rawLatin1Bytes", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><v>caf\xE9 \xA0 \xFF</v></r>"},
    {"rawUtf8Text", "<r><v>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9D\x84\x9E \xC2\xA0x</v></r>"},
    {"byteOrderMark", "\xEF\xBB\xBF<r><v>&#xE9; caf\xC3\xA9</v></r>"},
    {"byteOrderMarkAndDeclaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r><v>a</v></r>"},
    {"cdataKeepsWhiteSpace", "<r><v><![CDATA[  a \r\n &amp; <b> ]]></v><w>  <![CDATA[]]>x</w></r>"},
    {"cdataAfterText", "<r><v>a <![CDATA[ b ]]></v></r>"},
    {"commentFirst", "<r><v><!-- c -->text</v><w>\n  <!-- c -->\n  text</w></r>"},
    {"processingInstructionFirst", "<r><v><?pi data?>text</v></r>"},
    {"textAfterComment", "<r><v>a<!--c-->b</v><w><x/>after</w></r>"},
    {"elementFirst", "<r><v><x>in</x>after</v></r>"},
    {"nested", "<r><a><b><c><d><e>deep</e></d></c></b></a></r>"},
    {"emptyForms", "<r><v/><w /><x></x><y>   </y><z>\r\n</z></r>"},
    {"attributesEverywhere",
     "<r xmlns:xsi='http://www.w3.org/2000/10/XMLSchema-instance'\n>\n<o xsi:type=\"CTFormattedField\" "
     "FieldName=\"{@a}\" q='&quot;' p = \"&apos;\"><ObjectName>n</ObjectName></o></r>"},
    {"doctypeCommentsAndInstructionsOutside",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<!-- top -->\n<!DOCTYPE r>\n<?pi x?>\n<r><v>a</v></r>\n<!-- end "
     "-->\n"},
    {"endTagWithBlank", "<r><v>a</v ></r >"},
};

class ReaderDifferentialCase : public testing::TestWithParam<DocumentCase> {};

TEST_P(ReaderDifferentialCase, ReadsAlike) { EXPECT_TRUE(ReadAlike(GetParam().pszDocument)); }

INSTANTIATE_TEST_SUITE_P(Documents, ReaderDifferentialCase, testing::ValuesIn(kDocumentCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The real exports: namespaces, attributes everywhere, one element per line.
TEST(ReaderDifferential, RealExportsReadAlike) {
    const std::filesystem::path folder = std::filesystem::path(TARVEX_TEST_DATA_DIR) / "real-exports";
    int nExports = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml") continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        Tally tally;
        EXPECT_TRUE(ReadAlike(bytes.str(), &tally)) << entry.path();
        EXPECT_GT(tally.nTexts, 100) << entry.path();
        ++nExports;
    }
    EXPECT_EQ(nExports, 4) << "exports in " << folder;
}

// ---------------------------------------------------------------------------
// Where the reference goes wrong, and what the product does instead. These
// inputs are kept out of the comparison above.

struct MishandledCase {
    const char* pszName;
    const char* pszDocument;  // the root element's text is read
    const char* pszOurs;
    const char* pszReference;  // what the reference makes of it
};

void PrintTo(const MishandledCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const MishandledCase kMishandledCases[] = {
    // The reference cuts the text at the NUL it writes.
    {"nulReference", "<r>a&#0;b</r>", "a&#0;b", "a"},
    {"nulHexReference", "<r>a&#x0;b</r>", "a&#x0;b", "a"},
    {"emptyHexReference", "<r>a&#x;b</r>", "a&#x;b", "a"},
    // Unknown or broken references: the reference drops the '&' (or the rest).
    {"unknownEntity", "<r>a&foo;b</r>", "a&foo;b", "afoo;b"},
    {"loneAmpersand", "<r>a & b</r>", "a & b", "a  b"},
    {"ampersandAtEnd", "<r>a&amp</r>", "a&amp", "aamp"},
    {"badHexDigits", "<r>a&#xZZ;b</r>", "a&#xZZ;b", "a"},
    {"upperCaseHexMarker", "<r>&#X41;</r>", "&#X41;", ""},
    // References to no character at all: the reference writes bytes that are not
    // UTF-8, or nothing.
    {"surrogate", "<?xml version=\"1.0\"?><r>&#xD800;</r>", "&#xD800;", "\xED\xA0\x80"},
    {"beyondUnicode", "<?xml version=\"1.0\"?><r>&#x110000;</r>", "&#x110000;", "\xF4\x90\x80\x80"},
    {"overflowingDecimal", "<?xml version=\"1.0\"?><r>&#4294967361;</r>", "&#4294967361;", ""},
    // No declaration means UTF-8; the reference keeps the low byte.
    {"aboveFFWithoutDeclaration", "<r>&#x20AC;</r>", "\xE2\x82\xAC", "\xAC"},
    {"aboveFFWithoutDeclarationDecimal", "<r>x&#8364;</r>", "x\xE2\x82\xAC", "x\xAC"},
    {"from80ToFFWithoutDeclaration", "<r>&#xE9;</r>", "\xC3\xA9", "\xE9"},
    // A one-byte encoding cannot hold it: kept as written.
    {"aboveFFInLatin1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>a&#x20AC;b</r>", "a&#x20AC;b",
     "a\xAC"
     "b"},
    {"aboveFFInLatin1Decimal", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r>&#8364;</r>", "&#8364;", "\xAC"},
};

class ReferenceMishandles : public testing::TestWithParam<MishandledCase> {};

TEST_P(ReferenceMishandles, OursStaysSound) {
    const MishandledCase& row = GetParam();
    const std::string strDocument = row.pszDocument;
    ReportDocument ours;
    ASSERT_TRUE(ours.LoadBytes(strDocument.data(), strDocument.size()));
    EXPECT_EQ(Printable(ElementText(ours.Root(), ours.Encoding())), Printable(row.pszOurs));

    // Shows that the case belongs here: the reference really differs.
    const std::unique_ptr<TiXmlDocument> reference = LoadWithReference(strDocument);
    ASSERT_TRUE(reference->RootElement());
    EXPECT_EQ(Printable(ReferenceText(*reference->RootElement())), Printable(row.pszReference));
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReferenceMishandles, testing::ValuesIn(kMishandledCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex::test
