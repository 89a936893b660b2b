// The price document printer against the reference implementation: the same
// document, built through CXmlDocWriter and through the reference, must be
// printed as the same bytes, the reference's line feeds taken as CR LF.

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "RandomDocuments.h"
#include "TestSupport.h"
#include "forms/XmlDocWriter.h"

namespace tarvex::test {
namespace {

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, which then shows up as a difference.
std::string ReadBytes(const std::string& strPath) {
    std::ifstream file(strPath, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Replays the script while keeping a list of handles: index 0 is the root, and each AddElement
// step appends one. A step's nTarget is an index into this list, so it may only name an element
// made by an earlier step.
std::string PrintWithWriter(const WriterScript& script) {
    CXmlDocWriter writer;
    writer.CreateDocument(script.strRootName);
    std::vector<pugi::xml_node> elements{writer.GetRoot()};
    for (const WriterStep& step : script.steps) {
        if (step.kind == WriterStep::Kind::AddElement)
            elements.push_back(writer.AddElement(elements[step.nTarget], step.strName, step.strValue));
        else
            writer.SetElementAttribute(elements[step.nTarget], step.strName, step.strValue);
    }
    StringSink sink;
    const XmlDocWriteResult printed = writer.Print(sink);
    EXPECT_TRUE(printed) << printed.Description();
    return sink.strText;
}

// The document as the reference builds it: a declaration of version 1.0 with
// empty encoding and standalone, the root, then elements, texts and attributes.
std::string SaveWithReference(const WriterScript& script, const std::string& strPath) {
    // LinkEndChild hands ownership to the parent, so the document on the stack deletes the whole
    // tree when it goes out of scope. The raw pointers in the list below are valid only until
    // then.
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    auto* pRoot = new TiXmlElement(script.strRootName);
    document.LinkEndChild(pRoot);
    std::vector<TiXmlElement*> elements{pRoot};
    for (const WriterStep& step : script.steps) {
        TiXmlElement* pTarget = elements[step.nTarget];
        if (step.kind == WriterStep::Kind::AddElement) {
            auto* pElement = new TiXmlElement(step.strName);
            // An empty value gets no text node, so the element prints in its short form, as the
            // writer does for an empty value.
            if (!step.strValue.empty()) pElement->LinkEndChild(new TiXmlText(step.strValue));
            pTarget->LinkEndChild(pElement);
            elements.push_back(pElement);
        } else {
            // Setting a name again replaces the value in its first place, the same rule the writer
            // follows, so repeated names keep the same order on both sides.
            pTarget->SetAttribute(step.strName, step.strValue);
        }
    }
    EXPECT_TRUE(document.SaveFile(strPath));
    return ReadBytes(strPath);
}

bool IsHexDigit(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// What the reference's text would be on the product's platform with the
// product's one difference: line feeds become CR LF, and the "&" of a complete
// hexadecimal reference, which this build of the reference escapes, is kept.
std::string AsProductPrints(const std::string& strReference) {
    // Seven characters long. For "&amp;#x41;" the scan starts at offset 7, stops at the semicolon
    // at offset 9, and the three characters "41;" are copied after "&#x"; reading goes on at
    // offset 10.
    static const std::string kEscapedReference = "&amp;#x";
    std::string strOut;
    for (std::size_t i = 0; i < strReference.size();) {
        if (strReference.compare(i, kEscapedReference.size(), kEscapedReference) == 0) {
            std::size_t nEnd = i + kEscapedReference.size();
            while (nEnd < strReference.size() && IsHexDigit(strReference[nEnd])) ++nEnd;
            // Needs at least one digit and a closing semicolon inside the text. "&amp;#x;" and
            // "&amp;#x41" fail this and are copied unchanged, character by character.
            if (nEnd > i + kEscapedReference.size() && nEnd < strReference.size() && strReference[nEnd] == ';') {
                strOut += "&#x";
                strOut.append(strReference, i + kEscapedReference.size(), nEnd + 1 - i - kEscapedReference.size());
                i = nEnd + 1;
                continue;
            }
        }
        // Line feeds inside values are printed as &#x0A;, so a raw one here belongs to the layout
        // and gets its carriage return.
        if (strReference[i] == '\n') strOut += '\r';
        strOut += strReference[i++];
    }
    return strOut;
}

// When one text is a prefix of the other, the difference is reported at the end of the shorter
// one.
testing::AssertionResult SameBytes(const std::string& strOurs, const std::string& strExpected) {
    if (strOurs == strExpected) return testing::AssertionSuccess();
    std::size_t nAt = 0;
    while (nAt < strOurs.size() && nAt < strExpected.size() && strOurs[nAt] == strExpected[nAt]) ++nAt;
    // Shows up to 40 bytes before the difference and 80 in all: a difference at byte 100 prints
    // bytes 60 to 139. The start never lies beyond either text's end, so substr cannot throw.
    const std::size_t nFrom = nAt > 40 ? nAt - 40 : 0;
    return testing::AssertionFailure() << "first difference at byte " << nAt << "\n  ours:      ..."
                                       << Printable(strOurs.substr(nFrom, 80)) << "\n  reference: ..."
                                       << Printable(strExpected.substr(nFrom, 80));
}

// Lists the steps in the order they ran, with target indexes, so that a failing document can be
// rebuilt by hand. Elements are not numbered in the list; count the element lines from 1.
std::string Describe(const WriterScript& script) {
    std::string strOut = "root " + Printable(script.strRootName) + "\n";
    for (const WriterStep& step : script.steps) {
        strOut += step.kind == WriterStep::Kind::AddElement ? "  element under " : "  attribute on ";
        strOut +=
            std::to_string(step.nTarget) + ": " + Printable(step.strName) + " = \"" + Printable(step.strValue) + "\"\n";
    }
    return strOut;
}

TEST(PrinterDifferential, GeneratedDocumentsPrintAlike) {
    TempDir folder;
    const std::string strReferencePath = folder / "reference.xml";
    long nAttributesSetTwice = 0, nHexReferences = 0;
    for (std::uint64_t nSeed = 1; nSeed <= 300; ++nSeed) {
        const WriterScript script = GenerateWriterScript(nSeed);
        const std::string strOurs = PrintWithWriter(script);
        const std::string strReference = SaveWithReference(script, strReferencePath);
        // A mismatch does not end the loop, so one run reports every failing seed together with
        // its script.
        EXPECT_TRUE(SameBytes(strOurs, AsProductPrints(strReference))) << "seed " << nSeed << ", built as:\n"
                                                                       << Describe(script);
        // Counts documents, at most one per seed, not single references. It looks in the
        // reference's raw output, where the ampersand is still escaped.
        if (strReference.find("&amp;#x41;") != std::string::npos) ++nHexReferences;
        for (std::size_t i = 0; i < script.steps.size(); ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (script.steps[i].kind == WriterStep::Kind::SetAttribute &&
                    script.steps[j].kind == WriterStep::Kind::SetAttribute &&
                    script.steps[i].nTarget == script.steps[j].nTarget &&
                    script.steps[i].strName == script.steps[j].strName)
                    ++nAttributesSetTwice;
    }
    // Guards against a generator that drifts away from the cases that matter.
    EXPECT_GT(nAttributesSetTwice, 50);
    // Both counts are totals over all the seeds. A change to the generator's draws or
    // probabilities can move them.
    EXPECT_GT(nHexReferences, 20);
}

// The one deliberate difference, shown plainly: a complete hexadecimal
// reference passes through; an incomplete one is escaped as the reference does.
TEST(PrinterDifferential, HexReferencesAreTheOneDifference) {
    TempDir folder;
    WriterScript script;
    script.strRootName = "r";
    // The attribute step names index 1, which is v, the first element added, although w was added
    // in between.
    script.steps = {{WriterStep::Kind::AddElement, 0, "v", "&#xE9;&#x1F600;"},
                    {WriterStep::Kind::AddElement, 0, "w", "&#xZZ;&#x&#x41"},
                    {WriterStep::Kind::SetAttribute, 1, "a", "&#x41;"}};
    const std::string strOurs = PrintWithWriter(script);
    const std::string strReference = SaveWithReference(script, folder / "reference.xml");
    EXPECT_EQ(strOurs,
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <v a=\"&#x41;\">&#xE9;&#x1F600;</v>\r\n"
              "    <w>&amp;#xZZ;&amp;#x&amp;#x41</w>\r\n</r>\r\n");
    // Checks the reference's own text before any conversion. If it already kept these references,
    // AsProductPrints would have nothing to rewrite and the comparison would no longer show a
    // difference.
    EXPECT_NE(strReference.find("<v a=\"&amp;#x41;\">&amp;#xE9;&amp;#x1F600;</v>"), std::string::npos) << strReference;
    EXPECT_NE(strReference.find("<w>&amp;#xZZ;&amp;#x&amp;#x41</w>"), std::string::npos) << strReference;
    EXPECT_TRUE(SameBytes(strOurs, AsProductPrints(strReference)));
}

}  // namespace
}  // namespace tarvex::test
