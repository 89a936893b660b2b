#pragma once
// Loads a dropped report export into memory, refusing anything that is not a
// readable, well-formed 8-bit, UTF-8 or UTF-16 XML file, and says why in the
// user's words.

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
    UnsupportedEncoding,       // UTF-32, UTF-16 without "<?" or a mark, or broken UTF-16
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
    // Puts a UTF-16 report's text in UTF-8 in the buffer's place, with its first NUL.
    ReportReadResult TranscodeIfUtf16(std::size_t& nFirstNul, bool& bTranscoded);
    void Clear();

    std::unique_ptr<char, FreeReportBytes> m_pBuffer;  // the file's bytes; the document points into them
    std::size_t m_nSize = 0;
    pugi::xml_document m_document;
    TextEncoding m_encoding = TextEncoding::Utf8;
};

}  // namespace tarvex
