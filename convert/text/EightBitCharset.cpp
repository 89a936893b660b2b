#include "text/EightBitCharset.h"

#include "text/Utf8.h"

namespace tarvex {
namespace {

struct NamedCharset {
    const char* pszKey;   // the name in capitals, without blanks, '-' and '_'
    const char* pszName;  // its usual spelling
    const char16_t* pUpperHalf;
};

#include "text/EightBitCharsetTables.inc"

}  // namespace

std::string EncodingNameKey(std::string_view strName) {
    std::string strKey;
    for (char ch : strName) {
        if (ch == ' ' || ch == '-' || ch == '_') continue;
        strKey += (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
    }
    return strKey;
}

EightBitCharset EightBitCharset::Named(std::string_view strDeclaredName) {
    const std::string strKey = EncodingNameKey(strDeclaredName);
    for (const NamedCharset& charset : kNamedCharsets)
        if (strKey == charset.pszKey) return EightBitCharset(charset.pszName, charset.pUpperHalf);
    return EightBitCharset(std::string(strDeclaredName), nullptr);
}

bool NamesUtf8(std::string_view strDeclaredName) { return EncodingNameKey(strDeclaredName) == "UTF8"; }

std::optional<unsigned char> EightBitCharset::ByteOf(char32_t nCodePoint) const {
    if (nCodePoint < 0x80) return static_cast<unsigned char>(nCodePoint);
    for (unsigned nByte = 0x80; nByte <= 0xFF; ++nByte)
        if (CodePointOf(static_cast<unsigned char>(nByte)) == nCodePoint) return static_cast<unsigned char>(nByte);
    return std::nullopt;
}

std::string EightBitCharset::ToUtf8(std::string_view strText) const {
    std::string strOut;
    strOut.reserve(strText.size() + strText.size() / 4);
    for (char ch : strText) {
        const unsigned char byte = static_cast<unsigned char>(ch);
        if (byte < 0x80) {
            strOut += ch;
            continue;
        }
        const char32_t nCodePoint = CodePointOf(byte);
        AppendUtf8(nCodePoint ? nCodePoint : U'\uFFFD', strOut);
    }
    return strOut;
}

}  // namespace tarvex
