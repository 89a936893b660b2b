#include "XmlDocWriter.h"

#include "TestSupport.h"
#include "XmlPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvex {
namespace {

TEST(XmlDocWriter, DocumentWithOnlyARoot) {
    test::TempDir dir;
    CXmlDocWriter writer;
    writer.CreateDocument("old");
    writer.AddElement(writer.GetRoot(), "a", "abc");
    ASSERT_EQ(writer.SaveAs(dir / "missing/out.xml"), CXmlDocWriter::XML_NOT_WRITTEN);
    // A new document replaces the whole tree and the code of the failed save.
    writer.CreateDocument("r");
    EXPECT_EQ(writer.LastError(), 0);
    EXPECT_EQ(writer.SaveAs(dir / "out.xml"), 0);
    EXPECT_EQ(test::ReadFileBytes(dir / "out.xml"), "<?xml version=\"1.0\" ?>\r\n<r />\r\n");
}

// Counts every call that could create or change a file.
class CountingFileSystem : public FileSystem {
public:
    std::FILE* CreateUnnamed(const std::filesystem::path& folder) override {
        ++nCalls;
        return FileSystem::CreateUnnamed(folder);
    }
    std::FILE* CreateExclusive(const std::filesystem::path& path) override {
        ++nCalls;
        return FileSystem::CreateExclusive(path);
    }
    bool Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) override {
        ++nCalls;
        return FileSystem::Replace(pFile, from, to);
    }
    bool Remove(const std::filesystem::path& path) override {
        ++nCalls;
        return FileSystem::Remove(path);
    }
    int nCalls = 0;
};

// Runs in a fresh working folder, where a writer without a path could fall
// back to a name of its own.
class InFreshWorkingFolder {
public:
    InFreshWorkingFolder() : m_previous(std::filesystem::current_path()) {
        std::filesystem::current_path(m_dir.Path());
    }
    ~InFreshWorkingFolder() { std::filesystem::current_path(m_previous); }
    const std::filesystem::path& Path() const { return m_dir.Path(); }

private:
    test::TempDir m_dir;
    std::filesystem::path m_previous;
};

TEST(XmlDocWriter, SaveWithoutFileNameGivesThreeAndWritesNothing) {
    InFreshWorkingFolder working;
    CountingFileSystem fileSystem;
    CXmlDocWriter writer(fileSystem);
    writer.CreateDocument("r");
    writer.AddElement(writer.GetRoot(), "a", "abc");
    EXPECT_EQ(writer.Save(), CXmlDocWriter::XML_NO_FILE_NAME);
    EXPECT_EQ(writer.LastError(), 3);
    EXPECT_EQ(fileSystem.nCalls, 0);
    EXPECT_TRUE(test::ListFolder(working.Path().string()).empty());
    // The document is kept for a save with a path.
    EXPECT_EQ(writer.SaveAs(working.Path() / "out.xml"), 0);
    EXPECT_EQ(test::ReadFileBytes(working.Path() / "out.xml"),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <a>abc</a>\r\n</r>\r\n");
    EXPECT_GT(fileSystem.nCalls, 0);
}

TEST(XmlDocWriter, MissingFolderGivesFourThenAGoodPathSaves) {
    test::TempDir dir;
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    writer.AddElement(writer.GetRoot(), "a", "abc");
    EXPECT_EQ(writer.SaveAs(dir / "missing/out.xml"), CXmlDocWriter::XML_NOT_WRITTEN);
    EXPECT_FALSE(writer.LastErrorText().empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(writer.SaveAs(dir / "out.xml"), 0);
    EXPECT_EQ(test::ReadFileBytes(dir / "out.xml"), "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <a>abc</a>\r\n</r>\r\n");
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
    EXPECT_EQ(PrintXmlDocument(*writer.Document()),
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
    writer.AddElement(mixed, "c", "");
    EXPECT_EQ(PrintXmlDocument(*writer.Document()),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <m>text\r\n        <c />\r\n    </m>\r\n</r>\r\n");
}

struct EscapeCase {
    const char* pszName;
    const char* pszValue;
    const char* pszPrinted;  // the attribute as printed, quotes included
};

void PrintTo(const EscapeCase& value, std::ostream* pStream) { *pStream << value.pszName; }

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
    EXPECT_EQ(PrintXmlDocument(*writer.Document()),
              std::string("<?xml version=\"1.0\" ?>\r\n<r v=") + GetParam().pszPrinted + " />\r\n");
}

INSTANTIATE_TEST_SUITE_P(Values, AttributeEscape, testing::ValuesIn(kEscapeCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(XmlDocWriter, TextIsEscapedLikeValues) {
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    writer.AddElement(writer.GetRoot(), "t", "a&b<c>\"d'\n");
    EXPECT_EQ(PrintXmlDocument(*writer.Document()),
              "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <t>a&amp;b&lt;c&gt;&quot;d&apos;&#x0A;</t>\r\n</r>\r\n");
}

TEST(XmlDocWriter, SecondSaveAsLeavesTheFirstFileAsItWas) {
    test::TempDir dir;
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    ASSERT_EQ(writer.SaveAs(dir / "first.xml"), 0);
    const std::string strFirst = test::ReadFileBytes(dir / "first.xml");
    writer.AddElement(writer.GetRoot(), "later", "");
    ASSERT_EQ(writer.SaveAs(dir / "second.xml"), 0);
    EXPECT_EQ(test::ReadFileBytes(dir / "first.xml"), strFirst);
    EXPECT_EQ(test::ReadFileBytes(dir / "second.xml"), "<?xml version=\"1.0\" ?>\r\n<r>\r\n    <later />\r\n</r>\r\n");
    ASSERT_EQ(writer.Save(), 0);  // again to the second path
    EXPECT_EQ(test::ListFolder(dir.Path().string()), (std::vector<std::string>{"first.xml", "second.xml"}));
}

TEST(XmlDocWriter, FailedWriteLeavesTheOlderFileAndNoTemporaryFile) {
    using Step = test::FailingFileSystem::Step;
    for (Step step : {Step::Create, Step::Write, Step::Sync, Step::Replace}) {
        test::TempDir dir;
        test::WriteFileBytes(dir / "out.xml", "older");
        test::FailingFileSystem fileSystem(step);
        CXmlDocWriter writer(fileSystem);
        writer.CreateDocument("r");
        EXPECT_EQ(writer.SaveAs(dir / "out.xml"), CXmlDocWriter::XML_NOT_WRITTEN);
        EXPECT_EQ(test::ReadFileBytes(dir / "out.xml"), "older");
        EXPECT_EQ(test::ListFolder(dir.Path().string()), std::vector<std::string>{"out.xml"});
    }
}

TEST(XmlDocWriter, ReadOnlyTargetIsNotReplaced) {
    test::TempDir dir;
    test::WriteFileBytes(dir / "out.xml", "older");
    std::filesystem::permissions(dir / "out.xml", std::filesystem::perms::owner_read);
    CXmlDocWriter writer;
    writer.CreateDocument("r");
    EXPECT_EQ(writer.SaveAs(dir / "out.xml"), CXmlDocWriter::XML_NOT_WRITTEN);
    EXPECT_EQ(test::ReadFileBytes(dir / "out.xml"), "older");
}

}  // namespace
}  // namespace tarvex
