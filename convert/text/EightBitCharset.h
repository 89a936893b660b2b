#pragma once
// The 8-bit character sets a report may declare, and their texts in UTF-8.
// The XML price document has no encoding declaration, so it must be UTF-8;
// the text and CSV files keep the report's bytes as they are.

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

class EightBitCharset {
public:
    // The set a declaration names (case, blanks, '-' and '_' aside). A name
    // this program has no table for gives a set that converts no byte from 0x80 up.
    static EightBitCharset Named(std::string_view strDeclaredName);

    // The set's usual name ("ISO-8859-1"), or the declared name when unknown.
    const std::string& Name() const { return m_strName; }
    bool IsKnown() const { return m_pUpperHalf != nullptr; }

    // The character of a byte; 0 when the set has none for it.
    char32_t CodePointOf(unsigned char ch) const {
        if (ch < 0x80) return ch;
        return m_pUpperHalf ? m_pUpperHalf[ch - 0x80] : 0;
    }

    // The byte that is this character in the set (ASCII is itself); none
    // when the set has no such byte.
    [[nodiscard]] std::optional<unsigned char> ByteOf(char32_t nCodePoint) const;

    // The text in UTF-8. A byte the set has no character for becomes U+FFFD;
    // the row check reports such values before they are written.
    std::string ToUtf8(std::string_view strText) const;

private:
    EightBitCharset(std::string strName, const char16_t* pUpperHalf)
        : m_strName(std::move(strName)), m_pUpperHalf(pUpperHalf) {}

    std::string m_strName;
    const char16_t* m_pUpperHalf;  // code points of the bytes 0x80..0xFF, or null
};

// Whether a declared encoding name is UTF-8, compared as Named compares
// ("utf_8" is), so that no UTF-8 report is read as an unknown 8-bit set.
bool NamesUtf8(std::string_view strDeclaredName);

// An encoding name as names are compared: in capitals, without blanks, '-'
// and '_'.
std::string EncodingNameKey(std::string_view strName);

}  // namespace tarvex
