#pragma once
// UTF-8 by hand: the report's texts are bytes, and only a few places need to
// know which characters they hold.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

// Writes the UTF-8 form of a code point (at most U+10FFFF, so at most four
// bytes) at pOut and returns the end of what it wrote.
char* PutUtf8(char32_t nCodePoint, char* pOut);
// Appends the UTF-8 form of a code point (at most U+10FFFF).
void AppendUtf8(char32_t nCodePoint, std::string& strOut);

// Decodes the character that starts at nPos and moves nPos past it. Returns
// kInvalidUtf8 (and moves one byte) for a byte that starts no well-formed UTF-8
// sequence: stray continuation bytes, overlong forms, surrogates, above U+10FFFF.
inline constexpr char32_t kInvalidUtf8 = 0xFFFFFFFF;
char32_t DecodeUtf8(std::string_view strText, std::size_t& nPos);

// Replaces each byte that DecodeUtf8 finds invalid with U+FFFD, so that the
// text is well-formed UTF-8.
void ReplaceInvalidUtf8(std::string& strText);

}  // namespace tarvex
