#pragma once
// Numeric character references as the reader resolves them: "&#233;" and
// "&#xE9;" (a lower-case x), ended by ';'.

#include <cstddef>
#include <string_view>

namespace tarvex {

struct CharacterReference {
    std::size_t nLength = 0;  // 0 when there is none
    char32_t nCodePoint = 0;  // at most U+10FFFF
};

// The reference that starts at nStart; none when the text there is no
// complete reference or names a code point beyond U+10FFFF.
CharacterReference FindCharacterReference(std::string_view strText, std::size_t nStart);

}  // namespace tarvex
