#include "reference/ReportDocument.h"

#include "reference/ReportFileBytes.h"
#include "text/EightBitCharset.h"
#include "text/Utf16.h"

#include <cstring>
#include <filesystem>
#include <new>
#include <string_view>

namespace tarvex {
namespace {

// Sets the line and column of the byte at nOffset, both counted from 1.
void SetLineAndColumn(ReportReadResult& result, const char* pData, std::size_t nSize, std::size_t nOffset) {
    if (nOffset > nSize) nOffset = nSize;
    std::size_t nLine = 1, nLineStart = 0;
    for (std::size_t i = 0; i < nOffset; ++i) {
        if (pData[i] == '\n') {
            ++nLine;
            nLineStart = i + 1;
        }
    }
    result.nLine = nLine;
    result.nColumn = nOffset - nLineStart + 1;
}

bool StartsWith(const char* pData, std::size_t nSize, const char* pszPrefix, std::size_t nPrefix) {
    return nSize >= nPrefix && std::memcmp(pData, pszPrefix, nPrefix) == 0;
}

// The parser's line and column of a report's original bytes; a UTF-16 report
// was parsed as the UTF-8 it holds, so they are counted in that.
void SetParseFaultPosition(ReportReadResult& result, const char* pOriginal, std::size_t nSize) {
    std::string strUtf8;
    std::size_t nFault = 0;
    if (TranscodeUtf16Document(std::string_view(pOriginal, nSize), strUtf8, nFault) == Utf16Transcoding::Done) {
        pOriginal = strUtf8.data();
        nSize = strUtf8.size();
    }
    SetLineAndColumn(result, pOriginal, nSize, result.nOffset);
}

}  // namespace

ReportDocument::ReportDocument() = default;
ReportDocument::~ReportDocument() = default;

ReportReadResult ReportDocument::Load(const std::filesystem::path& path, const std::function<void()>& afterEachPiece) {
    Clear();
    FileBytes bytes = ReadFileBytes(path, afterEachPiece);
    if (!bytes.result) return bytes.result;
    m_pBuffer = std::move(bytes.pData);
    m_nSize = bytes.nSize;
    ReportReadResult result = Parse(bytes.nFirstNul);
    if (result.status == ReportReadStatus::NotWellFormed) {
        // Parsing rewrote the buffer in place: read the bytes again for the
        // line and column of the fault; without them the byte is told.
        Clear();
        const FileBytes original = ReadFileBytes(path, {});
        if (original.pData) SetParseFaultPosition(result, original.pData.get(), original.nSize);
    }
    if (!result) Clear();
    return result;
}

ReportReadResult ReportDocument::LoadBytes(const char* pData, std::size_t nSize) {
    Clear();
    m_pBuffer = AllocateBytes(nSize + 1);
    if (!m_pBuffer) return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
    if (nSize) std::memcpy(m_pBuffer.get(), pData, nSize);
    m_nSize = nSize;
    const void* pNul = nSize ? std::memchr(pData, '\0', nSize) : nullptr;
    const std::size_t nFirstNul =
        pNul ? static_cast<std::size_t>(static_cast<const char*>(pNul) - pData) : std::string::npos;
    ReportReadResult result = Parse(nFirstNul);
    if (result.status == ReportReadStatus::NotWellFormed) SetParseFaultPosition(result, pData, nSize);
    if (!result) Clear();
    return result;
}

void ReportDocument::Clear() {
    m_document.reset();
    m_pBuffer.reset();
    m_nSize = 0;
    m_encoding = TextEncoding::Utf8;
}

ReportReadResult ReportDocument::TranscodeIfUtf16(std::size_t& nFirstNul, bool& bTranscoded) {
    try {
        std::string strUtf8;
        std::size_t nFault = 0;
        switch (TranscodeUtf16Document(std::string_view(m_pBuffer.get(), m_nSize), strUtf8, nFault)) {
            case Utf16Transcoding::NotUtf16:
                return {};
            case Utf16Transcoding::Invalid: {
                ReportReadResult result = MakeReportReadFailure(ReportReadStatus::InvalidUtf16);
                result.nOffset = nFault;
                return result;
            }
            case Utf16Transcoding::Done:
                break;
        }
        Bytes pUtf8 = AllocateBytes(strUtf8.size() + 1);
        if (!pUtf8) throw std::bad_alloc();
        std::memcpy(pUtf8.get(), strUtf8.data(), strUtf8.size());
        m_pBuffer = std::move(pUtf8);
        m_nSize = strUtf8.size();
        const void* pNul = std::memchr(m_pBuffer.get(), '\0', m_nSize);
        nFirstNul =
            pNul ? static_cast<std::size_t>(static_cast<const char*>(pNul) - m_pBuffer.get()) : std::string::npos;
        bTranscoded = true;
        return {};
    } catch (const std::bad_alloc&) {
        return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
    }
}

ReportReadResult ReportDocument::Parse(std::size_t nFirstNul) {
    if (m_nSize == 0) return MakeReportReadFailure(ReportReadStatus::Empty);
    // A UTF-16 report is read as the UTF-8 it holds, without its mark.
    bool bFromUtf16 = false;
    const ReportReadResult transcoded = TranscodeIfUtf16(nFirstNul, bFromUtf16);
    if (!transcoded) return transcoded;
    const char* pData = m_pBuffer.get();
    if (const char* pszWide = bFromUtf16 ? nullptr : WideEncodingName(pData, m_nSize)) {
        ReportReadResult result = MakeReportReadFailure(ReportReadStatus::UnsupportedEncoding);
        result.pszEncoding = pszWide;
        return result;
    }
    if (nFirstNul != std::string::npos) {
        ReportReadResult result = MakeReportReadFailure(ReportReadStatus::ContainsNul);
        SetLineAndColumn(result, pData, m_nSize, nFirstNul);
        return result;
    }
    const bool bHasByteOrderMark = StartsWith(pData, m_nSize, "\xEF\xBB\xBF", 3);
    const std::size_t nSkip = bHasByteOrderMark ? 3 : 0;
    const pugi::xml_parse_result parsed = m_document.load_buffer_inplace(m_pBuffer.get() + nSkip, m_nSize - nSkip,
                                                                         kReportParseOptions, pugi::encoding_utf8);
    switch (parsed.status) {
        case pugi::status_ok:
            m_encoding = DeclaredEncoding(m_document, bHasByteOrderMark || bFromUtf16);
            return {};
        case pugi::status_out_of_memory:
            return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
        case pugi::status_no_document_element:
            return MakeReportReadFailure(ReportReadStatus::NoRootElement);
        default: {
            ReportReadResult result = MakeReportReadFailure(ReportReadStatus::NotWellFormed);
            result.pszParserReason = parsed.description();
            result.nOffset = nSkip + static_cast<std::size_t>(parsed.offset);
            return result;
        }
    }
}

std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDocument& report) {
    if (report.Encoding() == TextEncoding::Utf8) return std::nullopt;
    const pugi::xml_node declaration = report.Root().root().first_child();
    return EightBitCharset::Named(declaration.attribute("encoding").value());
}

}  // namespace tarvex
