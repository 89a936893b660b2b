#include "report/TextDecoding.h"

#include "report/EightBitCharset.h"
#include "report/Utf8.h"

namespace tarvex {

TextDecoding DecodingFor(const EightBitCharset* pCharset, bool bToUtf8) {
    if (!pCharset) return TextDecoding(TextEncoding::Utf8);
    return TextDecoding(*pCharset, bToUtf8);
}

bool AppendReferencedCharacter(char32_t nCodePoint, const TextDecoding& decoding, std::string& strOut) {
    if (nCodePoint >= 0xD800 && nCodePoint <= 0xDFFF) return false;
    if (decoding.encoding == TextEncoding::Utf8 || decoding.bToUtf8) {
        AppendUtf8(nCodePoint, strOut);
        return true;
    }
    if (nCodePoint < 0x80) {
        strOut += static_cast<char>(nCodePoint);
        return true;
    }
    if (!decoding.pCharset) {
        if (nCodePoint > 0xFF) return false;
        strOut += static_cast<char>(nCodePoint);
        return true;
    }
    // The byte of the report's set that is this character, if any.
    for (unsigned nByte = 0x80; nByte <= 0xFF; ++nByte) {
        if (decoding.pCharset->CodePointOf(static_cast<unsigned char>(nByte)) == nCodePoint) {
            strOut += static_cast<char>(nByte);
            return true;
        }
    }
    return false;
}

void AppendRawByte(unsigned char ch, const TextDecoding& decoding, std::string& strOut) {
    if (ch < 0x80 || !decoding.bToUtf8) {
        strOut += static_cast<char>(ch);
        return;
    }
    // A zero from the set means it has no character for this byte.
    const char32_t nCodePoint = decoding.pCharset->CodePointOf(ch);
    AppendUtf8(nCodePoint ? nCodePoint : U'\uFFFD', strOut);
}

void ConvertRawText(std::string& strText, const TextDecoding& decoding) {
    if (!decoding.bToUtf8) return;
    for (char ch : strText) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            // Converts the whole text, not just the rest; the return must follow because the
            // assignment invalidates the loop's iterators.
            strText = decoding.pCharset->ToUtf8(strText);
            return;
        }
    }
}

}  // namespace tarvex
