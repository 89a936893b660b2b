#pragma once
// What the reader makes of a report's texts: the bytes a character reference
// becomes, and whether the bytes of an 8-bit report are turned into UTF-8 on
// the way. A reference names a Unicode character whatever the report's set.

#include <string>

namespace tarvex {

class EightBitCharset;

// How character references are written out when text is decoded.
enum class TextEncoding {
    Utf8,    // no declaration, or one naming UTF-8: references become UTF-8
    Legacy,  // any other declared encoding: references below 256 become one byte
};

struct TextDecoding {
    // Without a set, an 8-bit report's references below 256 become that byte.
    TextDecoding(TextEncoding encoding = TextEncoding::Utf8) : encoding(encoding) {}  // NOLINT: implicit on purpose
    // Values in the report's own set (bToUtf8 false, the text and CSV forms),
    // or in UTF-8 (the XML forms). charset must outlive the decoding.
    TextDecoding(const EightBitCharset& charset, bool bToUtf8)
        : encoding(TextEncoding::Legacy), pCharset(&charset), bToUtf8(bToUtf8) {}

    TextEncoding encoding;
    const EightBitCharset* pCharset = nullptr;  // the report's 8-bit set, when known
    bool bToUtf8 = false;                       // with pCharset: values become UTF-8
};

// The decoding of a report's values for the text and CSV forms (bToUtf8
// false) or the XML forms (true); charset is the report's declared 8-bit set,
// none when it is UTF-8.
TextDecoding DecodingFor(const EightBitCharset* pCharset, bool bToUtf8);

// Appends the character a reference names. False, and nothing appended, when
// the values cannot hold it (no byte of the report's set is that character,
// or it is a surrogate): the reference then stays as written.
[[nodiscard]] bool AppendReferencedCharacter(char32_t nCodePoint, const TextDecoding& decoding, std::string& strOut);

// Appends one raw byte of the report's text; into UTF-8 where the decoding
// asks for it, U+FFFD for a byte the set has no character for.
void AppendRawByte(unsigned char ch, const TextDecoding& decoding, std::string& strOut);

// Turns raw text (no references resolved) into the decoding's bytes in place.
void ConvertRawText(std::string& strText, const TextDecoding& decoding);

}  // namespace tarvex
