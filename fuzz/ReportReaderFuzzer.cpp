// libFuzzer target for the report reader. Any bytes are loaded as a report;
// when they load, every element's text is read and the report is walked as
// each kind would walk it: counting only, into both text formats and into the
// XML price document, which is then printed. Nothing reaches the disk.
//
// An ordinary test (tests/fuzz) replays the same function over the corpus and
// over the inputs kept from its crashes (tests/data/fuzz-crashes), so a fault
// found here stays fixed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "AtomicFileWriter.h"
#include "CheckedPriceRowWriter.h"
#include "ConversionPlatform.h"
#include "ConversionState.h"
#include "ElementText.h"
#include "ReportDocument.h"
#include "ReportReader.h"
#include "TextPriceStream.h"
#include "XmlDocWriter.h"
#include "XmlPriceOutput.h"

namespace {

using namespace tarvex;

// The walk asks for nothing but the effective date.
class FuzzPlatform : public IConversionPlatform {
public:
    void ShowMessage(const Message&) override {}
    std::optional<CalendarDate> AskEffectiveDate() override { return CalendarDate{2014, 6, 1}; }
    std::optional<std::filesystem::path> DesktopFolder() override { return std::nullopt; }
    void EndMainWindow() override {}
};

// Takes every write and keeps nothing: rows are formatted and handed on as in
// a real run, at no cost in files.
class NullFileSystem : public FileSystem {
public:
    std::FILE* CreateExclusive(const std::filesystem::path&) override { return Sink(); }
    bool Write(std::FILE*, const char*, std::size_t nSize) override {
        m_nBytes += nSize;
        return true;
    }
    bool Sync(std::FILE*) override { return true; }
    bool Close(std::FILE*) override { return true; }
    bool Replace(std::FILE*, const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool Remove(const std::filesystem::path&) override { return true; }
    LeftFileState RemoveIfAbandoned(const std::filesystem::path&) override { return LeftFileState::Kept; }
    bool SyncFolder(const std::filesystem::path&) override { return true; }

    std::size_t m_nBytes = 0;

private:
    // A real stream that is never written to: the writers only pass it back here.
    // The null device, not tmpfile(): on Windows that creates its file in the
    // drive's root, which a user without administrator rights may not write.
    static std::FILE* Sink() {
#ifdef _WIN32
        static std::FILE* const pFile = std::fopen("NUL", "wb");
#else
        static std::FILE* const pFile = std::fopen("/dev/null", "wb");
#endif
        return pFile;
    }
};

[[noreturn]] void Fail(const char* pszWhat) {
    std::fprintf(stderr, "report reader fuzzer: %s\n", pszWhat);
    std::abort();
}

// Reads the text of every element, without recursion: a document of any
// depth must be readable. Returns the bytes of text read.
std::size_t ReadEveryText(const ReportDocument& document) {
    const pugi::xml_node root = document.Root();
    pugi::xml_node node = root;
    std::size_t nBytes = 0;
    while (node) {
        if (node.type() == pugi::node_element) {
            const FirstChildNode first = FindFirstChildNode(node, document.Encoding());
            const std::string strText = ElementText(node, document.Encoding());
            if (first.kind == FirstChildNode::Kind::Text ? first.strText != strText : !strText.empty())
                Fail("ElementText disagrees with FindFirstChildNode");
            nBytes += strText.size();
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) break;
        node = node.next_sibling();
    }
    return nBytes;
}

// Error rows are rows of the walk, each once, in order, each with a reason.
void CheckErrorRows(const CheckedPriceRowWriter& rows, std::int32_t nEntries) {
    std::int32_t nLastRow = 0;
    for (const PriceRowError& error : rows.ErrorRows()) {
        if (error.nRow <= nLastRow || error.nRow > nEntries) Fail("error rows out of order or beyond the walk");
        if (error.strReason.empty() || DescribePriceRowError(error).empty()) Fail("an error row without reason");
        nLastRow = error.nRow;
    }
}

std::int32_t WalkCountingOnly(const ReportDocument& document) {
    g_nKind = KIND_NONE;
    std::int32_t nEntries = 0;
    ParseReportDocument(document, nullptr, &nEntries);
    return nEntries;
}

std::int32_t WalkIntoText(const ReportDocument& document, PriceFileKind nKind) {
    g_nKind = nKind;
    NullFileSystem fileSystem;
    AtomicFileWriter file("/nonexistent/tarvex-fuzz/price.txt", fileSystem);
    if (!file.Open()) return -1;
    TextPriceStream output(file);
    TextPriceRowWriter textRows(output, nKind);
    CheckedPriceRowWriter rows(textRows, nKind, DeclaredEightBitCharset(document));
    std::int32_t nEntries = 0;
    ParseReportDocument(document, &rows, &nEntries);
    CheckErrorRows(rows, nEntries);
    if (!file.Commit()) Fail("the text price file was not committed");
    return nEntries;
}

std::int32_t WalkIntoXml(const ReportDocument& document) {
    g_nKind = KIND_DM01;
    FuzzPlatform platform;
    NullFileSystem fileSystem;
    if (BeginXmlPriceDocument(platform, fileSystem)) Fail("no XML price document");
    XmlPriceRowWriter xmlRows;
    CheckedPriceRowWriter rows(xmlRows, KIND_DM01, DeclaredEightBitCharset(document));
    std::int32_t nEntries = 0;
    ParseReportDocument(document, &rows, &nEntries);
    CheckErrorRows(rows, nEntries);
    // One Item per row under the Group element.
    std::int32_t nItems = 0;
    for (pugi::xml_node item = g_pGroupElement.child("Item"); item; item = item.next_sibling("Item")) ++nItems;
    if (nItems != nEntries) Fail("the XML price document does not hold one item per row");
    std::string strError;
    if (EndXmlPriceDocument("/nonexistent/tarvex-fuzz/dm01price.xml", strError) != CXmlDocWriter::XML_SUCCESS)
        Fail("the XML price document was not saved");
    return nEntries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    ReportDocument document;
    const ReportReadResult loaded = document.LoadBytes(reinterpret_cast<const char*>(pData), nSize);
    if (!loaded) {
        // A refusal must say why, as the message box will.
        if (loaded.strDetail.empty() || DescribeReportReadFailure(loaded).empty()) Fail("a refusal without reason");
        return 0;
    }
    // Each text comes from its own node, and condensing and decoding never lengthen it.
    if (ReadEveryText(document) > nSize) Fail("the texts are longer than the report");

    // Every kind hands the same rows on, so every walk counts the same.
    const std::int32_t nEntries = WalkCountingOnly(document);
    if (WalkIntoText(document, KIND_A006) != nEntries) Fail("the a006 walk counted differently");
    if (WalkIntoText(document, KIND_A005_A021) != nEntries) Fail("the a005 walk counted differently");
    if (WalkIntoXml(document) != nEntries) Fail("the dm01 walk counted differently");
    g_nKind = KIND_NONE;
    return 0;
}
