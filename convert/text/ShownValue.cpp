#include "text/ShownValue.h"

#include "text/EightBitCharset.h"
#include "text/Utf8.h"

#include <cstdio>

namespace tarvex {

std::string ShownValue(std::string_view strValue, const EightBitCharset* pCharset, std::size_t nMaxCharacters) {
    std::string strConverted;
    if (pCharset) {
        strConverted = pCharset->ToUtf8(strValue);
        strValue = strConverted;
    }
    std::string strShown;
    std::size_t nCharacters = 0;
    for (std::size_t i = 0; i < strValue.size(); ++nCharacters) {
        if (nCharacters == nMaxCharacters) return strShown + "...";
        const std::size_t nStart = i;
        const char32_t nCodePoint = DecodeUtf8(strValue, i);
        // Control characters (C1 ones too, which terminals obey) and the line
        // separators, at which a reader splitting lines would cut the message,
        // are shown, not sent.
        if (nCodePoint == kInvalidUtf8 || nCodePoint < 0x20 || (nCodePoint >= 0x7F && nCodePoint < 0xA0) ||
            nCodePoint == 0x2028 || nCodePoint == 0x2029) {
            for (std::size_t j = nStart; j < i; ++j) {
                char szEscape[8];
                std::snprintf(szEscape, sizeof szEscape, "\\x%02X", static_cast<unsigned char>(strValue[j]));
                strShown += szEscape;
            }
        } else {
            strShown.append(strValue.substr(nStart, i - nStart));
        }
    }
    return strShown;
}

}  // namespace tarvex
