#include "text/Utf16.h"

#include "text/Utf8.h"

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

// Written straight into the output's room, ASCII a byte at a time: UTF-16
// reports are mostly ASCII, and this is most of their reading time.
bool Utf16ToUtf8::Append(std::string_view strBytes, std::string& strOut) {
    if (m_bFailed) return false;
    const auto* pIn = reinterpret_cast<const unsigned char*>(strBytes.data());
    const std::size_t nIn = strBytes.size();
    const std::size_t nOldSize = strOut.size();
    // At most three bytes for each code unit begun here, and one more when a
    // low surrogate completes a pair begun in the piece before.
    strOut.resize(nOldSize + (nIn + 1) / 2 * 3 + 1);
    char* const pStart = strOut.data();
    char* pOut = pStart + nOldSize;
    const bool bLittle = m_order == Utf16ByteOrder::LittleEndian;
    const auto codeUnit = [bLittle](unsigned char chFirst, unsigned char chSecond) {
        return bLittle ? char16_t(chFirst | (chSecond << 8)) : char16_t((chFirst << 8) | chSecond);
    };
    std::size_t i = 0;
    if (m_bHaveByte && nIn > 0) {
        m_bHaveByte = false;
        i = 1;
        pOut = PutUnit(codeUnit(m_chFirstByte, pIn[0]), m_nOffset + 1, pOut);
    }
    for (; i + 1 < nIn && !m_bFailed; i += 2) {
        const char16_t nUnit = codeUnit(pIn[i], pIn[i + 1]);
        if (nUnit < 0x80 && !m_nHighSurrogate)
            *pOut++ = static_cast<char>(nUnit);
        else
            pOut = PutUnit(nUnit, m_nOffset + i + 2, pOut);
    }
    if (!m_bFailed && i < nIn) {
        m_chFirstByte = pIn[i];
        m_bHaveByte = true;
    }
    m_nOffset += nIn;
    strOut.resize(static_cast<std::size_t>(pOut - pStart));
    return !m_bFailed;
}

// nTaken: the bytes of input taken up to the end of this unit.
char* Utf16ToUtf8::PutUnit(char16_t nUnit, std::size_t nTaken, char* pOut) {
    const bool bHigh = nUnit >= 0xD800 && nUnit <= 0xDBFF;
    const bool bLow = nUnit >= 0xDC00 && nUnit <= 0xDFFF;
    if (m_nHighSurrogate) {
        if (!bLow) {
            m_bFailed = true;
            m_nFaultOffset = nTaken - 4;
            return pOut;
        }
        pOut = PutUtf8(0x10000 + ((char32_t(m_nHighSurrogate) - 0xD800) << 10) + (nUnit - 0xDC00), pOut);
        m_nHighSurrogate = 0;
        return pOut;
    }
    if (bLow) {
        m_bFailed = true;
        m_nFaultOffset = nTaken - 2;
        return pOut;
    }
    if (bHigh) {
        m_nHighSurrogate = nUnit;
        return pOut;
    }
    return PutUtf8(nUnit, pOut);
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
