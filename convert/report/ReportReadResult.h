#pragma once
// How reading a report went: the status, the facts that go with it, and the
// reason in the user's words.

#include <cstddef>
#include <cstdint>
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
struct [[nodiscard]] ReportReadResult {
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

}  // namespace tarvex
