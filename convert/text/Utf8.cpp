#include "text/Utf8.h"

namespace tarvex {

char* PutUtf8(char32_t nCodePoint, char* pOut) {
    if (nCodePoint < 0x80) {
        *pOut++ = static_cast<char>(nCodePoint);
    } else if (nCodePoint < 0x800) {
        *pOut++ = static_cast<char>(0xC0 | (nCodePoint >> 6));
        *pOut++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    } else if (nCodePoint < 0x10000) {
        *pOut++ = static_cast<char>(0xE0 | (nCodePoint >> 12));
        *pOut++ = static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    } else {
        *pOut++ = static_cast<char>(0xF0 | (nCodePoint >> 18));
        *pOut++ = static_cast<char>(0x80 | ((nCodePoint >> 12) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | ((nCodePoint >> 6) & 0x3F));
        *pOut++ = static_cast<char>(0x80 | (nCodePoint & 0x3F));
    }
    return pOut;
}

void AppendUtf8(char32_t nCodePoint, std::string& strOut) {
    char szBytes[4];
    strOut.append(szBytes, static_cast<std::size_t>(PutUtf8(nCodePoint, szBytes) - szBytes));
}

char32_t DecodeUtf8(std::string_view strText, std::size_t& nPos) {
    const unsigned char lead = static_cast<unsigned char>(strText[nPos++]);
    if (lead < 0x80) return lead;
    std::size_t nFollowing;
    char32_t nCodePoint;
    char32_t nSmallest;  // anything below is an overlong form
    if (lead >= 0xC2 && lead <= 0xDF) {
        nFollowing = 1, nCodePoint = lead & 0x1F, nSmallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        nFollowing = 2, nCodePoint = lead & 0x0F, nSmallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        nFollowing = 3, nCodePoint = lead & 0x07, nSmallest = 0x10000;
    } else {
        return kInvalidUtf8;
    }
    if (strText.size() - nPos < nFollowing) return kInvalidUtf8;
    for (std::size_t i = 0; i < nFollowing; ++i) {
        const unsigned char ch = static_cast<unsigned char>(strText[nPos + i]);
        if ((ch & 0xC0) != 0x80) return kInvalidUtf8;
        nCodePoint = (nCodePoint << 6) | (ch & 0x3F);
    }
    if (nCodePoint < nSmallest || nCodePoint > 0x10FFFF || (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF))
        return kInvalidUtf8;
    nPos += nFollowing;
    return nCodePoint;
}

void ReplaceInvalidUtf8(std::string& strText) {
    bool bValid = true;
    for (std::size_t nPos = 0; bValid && nPos < strText.size();) bValid = DecodeUtf8(strText, nPos) != kInvalidUtf8;
    if (bValid) return;  // nearly always: nothing to replace
    std::string strFixed;
    strFixed.reserve(strText.size() + 8);
    for (std::size_t i = 0; i < strText.size();) {
        const std::size_t nStart = i;
        if (DecodeUtf8(strText, i) == kInvalidUtf8)
            AppendUtf8(U'\uFFFD', strFixed);
        else
            strFixed.append(strText, nStart, i - nStart);
    }
    strText = std::move(strFixed);
}

}  // namespace tarvex
