#include "text/CharacterReference.h"

namespace tarvex {

CharacterReference FindCharacterReference(std::string_view strText, std::size_t nStart) {
    const std::string_view strRest = strText.substr(nStart);
    if (strRest.size() < 4 || strRest[0] != '&' || strRest[1] != '#') return {};
    const bool bHex = strRest[2] == 'x';
    const unsigned nBase = bHex ? 16 : 10;
    const std::size_t nDigitsStart = bHex ? 3 : 2;
    std::size_t i = nDigitsStart;
    char32_t nCodePoint = 0;
    for (; i < strRest.size() && strRest[i] != ';'; ++i) {
        const char ch = strRest[i];
        unsigned nDigit = nBase;
        if (ch >= '0' && ch <= '9') nDigit = unsigned(ch - '0');
        if (bHex && ch >= 'a' && ch <= 'f') nDigit = unsigned(ch - 'a' + 10);
        if (bHex && ch >= 'A' && ch <= 'F') nDigit = unsigned(ch - 'A' + 10);
        if (nDigit >= nBase) return {};
        nCodePoint = nCodePoint * nBase + nDigit;
        if (nCodePoint > 0x10FFFF) return {};
    }
    if (i == nDigitsStart || i == strRest.size()) return {};  // no digits, or no ';'
    return {i + 1, nCodePoint};
}

}  // namespace tarvex
