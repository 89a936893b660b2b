#include "text/TextDecoding.h"

#include "text/EightBitCharset.h"
#include "text/Utf8.h"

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
    if (!decoding.pCharset) {
        if (nCodePoint > 0xFF) return false;
        strOut += static_cast<char>(nCodePoint);
        return true;
    }
    const std::optional<unsigned char> byte = decoding.pCharset->ByteOf(nCodePoint);
    if (!byte) return false;
    strOut += static_cast<char>(*byte);
    return true;
}

void AppendRawByte(unsigned char ch, const TextDecoding& decoding, std::string& strOut) {
    if (ch < 0x80 || !decoding.bToUtf8) {
        strOut += static_cast<char>(ch);
        return;
    }
    const char32_t nCodePoint = decoding.pCharset->CodePointOf(ch);
    AppendUtf8(nCodePoint ? nCodePoint : U'\uFFFD', strOut);
}

void ConvertRawText(std::string& strText, const TextDecoding& decoding) {
    if (!decoding.bToUtf8) return;
    for (char ch : strText) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            strText = decoding.pCharset->ToUtf8(strText);
            return;
        }
    }
}

}  // namespace tarvex
