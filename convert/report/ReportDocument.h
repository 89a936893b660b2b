#pragma once
// Loads a dropped report export into memory, refusing anything that is not a
// readable, well-formed 8-bit, UTF-8 or UTF-16 XML file, and says why in the
// user's words.

#include "text/EightBitCharset.h"
#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tarvex {

enum class ReportReadStatus {
    Ok,                   // the document is loaded and the walk can begin
    NotFound,             // no file at that path
    IsFolder,             // a folder, not a file
    NotRegularFile,       // a device, a pipe or a socket
    CannotOpen,           // the file would not open; nSystemError says why
    CannotRead,           // a read failed; nSystemError says why
    TooLarge,             // refused before loading: it needs nGigabytesNeeded, more than is available
    ElementTooLarge,      // refused before it was read whole: one element beyond nMegabytes, more than the memory holds
    OutOfMemory,          // the memory ran out while it was loaded
    ChangedWhileRead,     // another program wrote to it while it was read
    Empty,                // the file holds no byte
    UnsupportedEncoding,  // pszEncoding: UTF-32, or UTF-16 with neither a mark nor "<?"
    InvalidUtf16,         // UTF-16 broken at byte nOffset (a lone surrogate, an odd last byte)
    ContainsNul,          // a NUL byte, which XML does not allow, at nLine and nColumn
    NotWellFormed,        // the parser's pszParserReason, at nLine and nColumn or at byte nOffset
    NoRootElement,        // no element at all
    RootEmpty,            // the root element holds no child node
    RootStartsWithNonElement,  // the root's first child node is not an element
};

// How reading a report went, in the shape of pugixml's xml_parse_result: the
// status and the facts it needs as fields, the words in Description().
struct ReportReadResult {
    ReportReadStatus status = ReportReadStatus::Ok;
    int nSystemError = 0;                // errno value: CannotOpen, CannotRead
    std::uint64_t nGigabytesNeeded = 0;  // TooLarge
    std::uint64_t nMegabytes = 0;        // ElementTooLarge
    const char* pszEncoding = "";        // UnsupportedEncoding
    const char* pszParserReason = "";    // NotWellFormed
    std::size_t nLine = 0;               // ContainsNul, NotWellFormed; 0: only nOffset is known
    std::size_t nColumn = 0;
    std::size_t nOffset = 0;  // NotWellFormed: the byte the parser stopped at; InvalidUtf16: the fault; from 0

    explicit operator bool() const { return status == ReportReadStatus::Ok; }
    // Why the report can't be read, in the user's words ("it is not well-formed
    // XML (...)"), to follow "Cannot read the report file: "; empty for Ok.
    std::string Description() const;
};

// A failed result of that status with no further facts.
ReportReadResult MakeReportReadFailure(ReportReadStatus status);

// How the report is parsed: comments and processing instructions are kept
// because they decide what an element's first child node is; entities and line
// ends are left raw (see ElementText); text that opens an element is kept in
// the element itself.
constexpr unsigned kReportParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                         pugi::parse_declaration | pugi::parse_doctype | pugi::parse_embed_pcdata;

// The wide encodings that 8-bit parsing would misread ("UTF-16", "UTF-32"),
// named from a file's first four bytes; null for any other start.
const char* WideEncodingName(const char* pData, std::size_t nSize);

// How the texts of a parsed document are decoded: from its declaration, the
// first node of the document, unless a byte-order mark or UTF-16 said UTF-8.
TextEncoding DeclaredEncoding(const pugi::xml_document& document, bool bHasByteOrderMark);

// Report bytes are allocated with malloc (large ones aligned for huge pages).
struct FreeReportBytes {
    void operator()(char* pBytes) const { std::free(pBytes); }
};

class ReportDocument {
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument&) = delete;
    ReportDocument& operator=(const ReportDocument&) = delete;

    // Reads and parses the file. Never throws; out of memory is a status.
    // afterEachPiece runs between the reads of the file (tests change it there).
    ReportReadResult Load(const std::filesystem::path& path, const std::function<void()>& afterEachPiece = {});
    // The same for bytes already in memory (the fuzzer and tests use it).
    ReportReadResult LoadBytes(const char* pData, std::size_t nSize);

    pugi::xml_node Root() const { return m_document.document_element(); }
    TextEncoding Encoding() const { return m_encoding; }

private:
    ReportReadResult Parse(std::size_t nFirstNul);
    // Puts a UTF-16 report's text in UTF-8 in the buffer's place, with its first NUL.
    ReportReadResult TranscodeIfUtf16(std::size_t& nFirstNul, bool& bTranscoded);
    void Clear();

    std::unique_ptr<char, FreeReportBytes> m_pBuffer;  // the file's bytes; the document points into them
    std::size_t m_nSize = 0;
    pugi::xml_document m_document;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

// The 8-bit set the report declares; none when its texts are UTF-8 already.
std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDocument& report);

}  // namespace tarvex
