#pragma once
// Loads a dropped report export into memory, refusing anything that is not a
// readable, well-formed 8-bit or UTF-8 XML file, and says why in the user's words.

#include <pugixml.hpp>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace tarvex {

// How character references are written out when text is decoded.
enum class TextEncoding {
    Utf8,    // no declaration, or one naming UTF-8: references become UTF-8
    Legacy,  // any other declared encoding: references below 256 become one byte
};

enum class ReportReadStatus {
    Ok,                        // the document is loaded and the walk can begin
    NotFound,                  // no file at that path
    NotRegularFile,            // a folder, a device or a pipe
    Unreadable,                // the file could not be opened or read
    UnsupportedEncoding,       // UTF-16 or UTF-32, which this format never uses
    ContainsNul,               // a NUL byte, which XML does not allow
    NotWellFormed,             // the parser rejected it; detail has line and column
    NoRootElement,             // empty, or no element at all
    RootStartsWithNonElement,  // the root's first child node is not an element
    OutOfMemory,               // the memory ran out while it was loaded
    TooLarge,                  // refused before loading: it would need more memory than is available
    ChangedWhileRead,          // another program wrote to it while it was read
};

struct ReportReadResult {
    ReportReadStatus status = ReportReadStatus::Ok;
    std::string strDetail;  // the reason, e.g. "it is not well-formed XML (...)"

    explicit operator bool() const { return status == ReportReadStatus::Ok; }
};

ReportReadResult MakeReportReadFailure(ReportReadStatus status, std::string strDetail);

// The message shown when a report can't be read: "Cannot read the report file: ...".
std::string DescribeReportReadFailure(const ReportReadResult& result);

// How the report is parsed: comments and processing instructions are kept
// because they decide what an element's first child node is; entities and line
// ends are left raw (see ElementText); text that opens an element is kept in
// the element itself.
constexpr unsigned kReportParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                         pugi::parse_declaration | pugi::parse_doctype | pugi::parse_embed_pcdata;

constexpr const char* kReportOutOfMemory = "there is not enough memory to load it";

// The wide encodings that 8-bit parsing would misread ("UTF-16", "UTF-32"),
// named from a file's first four bytes; null for any other start.
const char* WideEncodingName(const char* pData, std::size_t nSize);
ReportReadResult WideEncodingFailure(const char* pszWide);

// How the texts of a parsed document are decoded: from its declaration, the
// first node of the document, unless a byte-order mark said UTF-8.
TextEncoding DeclaredEncoding(const pugi::xml_document& document, bool bHasByteOrderMark);

// The words of the refusals, the same from every reader.
std::string LineAndColumnText(std::size_t nLine, std::size_t nColumn);
std::string NotWellFormedText(const std::string& strDescription, const std::string& strWhere);
std::string ContainsNulText(const std::string& strWhere);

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
    ReportReadResult Parse(std::size_t nFirstNul, std::size_t& nErrorOffset);
    void Clear();

    std::unique_ptr<char, FreeReportBytes> m_pBuffer;  // the file's bytes; the document points into them
    std::size_t m_nSize = 0;
    pugi::xml_document m_document;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

}  // namespace tarvex
