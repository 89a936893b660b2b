#pragma once
// The reference reader: loads a report export into memory whole, refusing
// anything that is not a readable, well-formed 8-bit, UTF-8 or UTF-16 XML
// file, and says why in the user's words. The stream reader is held to it in
// the differential tests and the fuzzer.

#include "report/ReportParsing.h"
#include "report/ReportReadResult.h"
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
