#include "report/Utf16.h"

#include "report/Utf8.h"

namespace tarvex {

std::optional<Utf16Start> DetectUtf16(std::string_view strFirstBytes) {
    const auto startsWith = [strFirstBytes](std::string_view strPrefix) {
        return strFirstBytes.substr(0, strPrefix.size()) == strPrefix;
    };
    using namespace std::string_view_literals;
    if (startsWith("\xFF\xFE\x00\x00"sv)) return std::nullopt;  // UTF-32, little endian
    if (startsWith("\xFF\xFE"sv)) return Utf16Start{Utf16ByteOrder::LittleEndian, 2};
    if (startsWith("\xFE\xFF"sv)) return Utf16Start{Utf16ByteOrder::BigEndian, 2};
    if (startsWith("<\x00?\x00"sv)) return Utf16Start{Utf16ByteOrder::LittleEndian, 0};
    if (startsWith("\x00<\x00?"sv)) return Utf16Start{Utf16ByteOrder::BigEndian, 0};
    return std::nullopt;
}

bool Utf16ToUtf8::Append(std::string_view strBytes, std::string& strOut) {
    for (char ch : strBytes) {
        if (m_bFailed) return false;
        const unsigned char byte = static_cast<unsigned char>(ch);
        ++m_nOffset;
        if (!m_bHaveByte) {
            m_chFirstByte = byte;
            m_bHaveByte = true;
            continue;
        }
        m_bHaveByte = false;
        const char16_t nUnit = m_order == Utf16ByteOrder::LittleEndian ? char16_t(m_chFirstByte | (byte << 8))
                                                                       : char16_t((m_chFirstByte << 8) | byte);
        AppendUnit(nUnit, strOut);
    }
    return !m_bFailed;
}

void Utf16ToUtf8::AppendUnit(char16_t nUnit, std::string& strOut) {
    const bool bHigh = nUnit >= 0xD800 && nUnit <= 0xDBFF;
    const bool bLow = nUnit >= 0xDC00 && nUnit <= 0xDFFF;
    if (m_nHighSurrogate) {
        if (!bLow) {
            m_bFailed = true;
            m_nFaultOffset = m_nOffset - 4;
            return;
        }
        AppendUtf8(0x10000 + ((char32_t(m_nHighSurrogate) - 0xD800) << 10) + (nUnit - 0xDC00), strOut);
        m_nHighSurrogate = 0;
        return;
    }
    if (bLow) {
        m_bFailed = true;
        m_nFaultOffset = m_nOffset - 2;
        return;
    }
    if (bHigh) {
        m_nHighSurrogate = nUnit;
        return;
    }
    AppendUtf8(nUnit, strOut);
}

Utf16Transcoding TranscodeUtf16Document(std::string_view strBytes, std::string& strUtf8, std::size_t& nFaultOffset) {
    const std::optional<Utf16Start> start = DetectUtf16(strBytes);
    if (!start) return Utf16Transcoding::NotUtf16;
    Utf16ToUtf8 transcoder(start->order);
    strUtf8.clear();
    strUtf8.reserve(strBytes.size() / 2 * 3);  // UTF-8 takes at most three bytes for two
    const bool bAppended = transcoder.Append(strBytes.substr(start->nMarkLength), strUtf8);
    if (bAppended && transcoder.Finish()) return Utf16Transcoding::Done;
    nFaultOffset =
        start->nMarkLength + (bAppended ? strBytes.size() - start->nMarkLength - 1 : transcoder.FaultOffset());
    return Utf16Transcoding::Invalid;
}

}  // namespace tarvex
