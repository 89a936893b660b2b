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
#include <string_view>

#include "files/AtomicFileWriter.h"
#include "forms/CheckedPriceRowWriter.h"
#include "forms/TextPriceRowWriter.h"
#include "forms/TextPriceStream.h"
#include "forms/XmlPriceRowWriter.h"
#include "reference/ReportDocument.h"
#include "reference/ReportDocumentWalk.h"
#include "report/ElementText.h"
#include "report/ReportReader.h"

namespace {

using namespace tarvex;

// Takes every write and keeps nothing: rows are formatted and handed on as in
// a real run, at no cost in files.
class NullFileSystem : public FileSystem {
public:
    std::FILE* CreateExclusive(const std::filesystem::path&) override { return Sink(); }
    bool Write(std::FILE*, const char* pData, std::size_t nSize) override {
        m_nBytes += nSize;
        // Item tags are counted across pieces: the last bytes of one stay for the next.
        static constexpr std::string_view kItemTag = "<Item ";
        m_strTail.append(pData, nSize);
        for (std::size_t i = m_strTail.find(kItemTag); i != std::string::npos; i = m_strTail.find(kItemTag, i + 1))
            ++m_nItemTags;
        if (m_strTail.size() >= kItemTag.size()) m_strTail.erase(0, m_strTail.size() - (kItemTag.size() - 1));
        return true;
    }
    bool Sync(std::FILE*) override { return true; }
    bool Close(std::FILE*) override { return true; }
    bool Replace(std::FILE*, const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool Remove(const std::filesystem::path&) override { return true; }
    LeftFileState RemoveIfAbandoned(const std::filesystem::path&) override { return LeftFileState::Kept; }
    bool SyncFolder(const std::filesystem::path&) override { return true; }

    std::size_t m_nBytes = 0;
    std::int32_t m_nItemTags = 0;  // "<Item " in what was written

private:
    std::string m_strTail;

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
    std::int32_t nEntries = 0;
    // A walk that can't begin counts nothing, in every walk alike.
    static_cast<void>(ParseReportDocument(document, nullptr, &nEntries));
    return nEntries;
}

std::int32_t WalkIntoText(const ReportDocument& document, PriceFileKind kind) {
    NullFileSystem fileSystem;
    AtomicFileWriter file("/nonexistent/tarvex-fuzz/price.txt", fileSystem);
    if (!file.Open()) return -1;
    TextPriceStream output(file);
    TextPriceRowWriter textRows(output, kind);
    CheckedPriceRowWriter rows(textRows, kind, DeclaredEightBitCharset(document));
    std::int32_t nEntries = 0;
    static_cast<void>(ParseReportDocument(document, &rows, &nEntries));
    CheckErrorRows(rows, nEntries);
    if (!file.Commit()) Fail("the text price file was not committed");
    return nEntries;
}

std::int32_t WalkIntoXml(const ReportDocument& document) {
    NullFileSystem fileSystem;
    AtomicFileWriter file("/nonexistent/tarvex-fuzz/dm01price.xml", fileSystem);
    if (!file.Open()) return -1;
    XmlPriceRowWriter xmlRows(file, "06/01/2014");
    CheckedPriceRowWriter rows(xmlRows, PriceFileKind::KIND_DM01, DeclaredEightBitCharset(document));
    std::int32_t nEntries = 0;
    static_cast<void>(ParseReportDocument(document, &rows, &nEntries));
    CheckErrorRows(rows, nEntries);
    if (!xmlRows.EndDocument() || !file.Commit()) Fail("the XML price document was not written");
    // One Item per row; values are escaped, so no value prints as a tag.
    if (fileSystem.m_nItemTags != nEntries) Fail("the XML price document does not hold one item per row");
    return nEntries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    ReportDocument document;
    const ReportReadResult loaded = document.LoadBytes(reinterpret_cast<const char*>(pData), nSize);
    if (!loaded) {
        // A refusal must say why, as the message box will.
        if (loaded.Description().empty()) Fail("a refusal without reason");
        return 0;
    }
    // Each text comes from its own node, and condensing and decoding never lengthen it.
    if (ReadEveryText(document) > nSize) Fail("the texts are longer than the report");

    // Every kind hands the same rows on, so every walk counts the same.
    const std::int32_t nEntries = WalkCountingOnly(document);
    if (WalkIntoText(document, PriceFileKind::KIND_A006) != nEntries) Fail("the a006 walk counted differently");
    if (WalkIntoText(document, PriceFileKind::KIND_A005_A021) != nEntries) Fail("the a005 walk counted differently");
    if (WalkIntoXml(document) != nEntries) Fail("the dm01 walk counted differently");
    return 0;
}
