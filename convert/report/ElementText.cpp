#include "report/ElementText.h"

#include <cstdint>
#include <cstring>

namespace tarvex {
namespace {

// The C locale's white space, whatever locale the process runs in.
bool IsRawWhiteSpace(unsigned char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); }

// The length of a NUL-terminated text that condensing and decoding would give
// back unchanged (no reference, no white space at the ends, none inside but
// single blanks), found in the same pass; 0 when it is empty or is not such.
std::size_t CondensedLength(const char* pszRaw) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pszRaw);
    if (IsRawWhiteSpace(*p)) return 0;
    for (;; ++p) {
        const unsigned char ch = *p;
        if (ch > ' ' && ch != '&') continue;  // nearly every byte
        if (ch == '\0') break;
        if (ch == '&') return 0;
        // A single blank between two other bytes is fine.
        if (ch == ' ' ? p[1] == '\0' || IsRawWhiteSpace(p[1]) : IsRawWhiteSpace(ch)) return 0;
    }
    return static_cast<std::size_t>(p - reinterpret_cast<const unsigned char*>(pszRaw));
}

// CDATA keeps its white space, with line ends as XML reads them: CR LF and a
// lone CR become LF.
std::string CdataText(const char* pszRaw) {
    std::string strText;
    for (const char* p = pszRaw; *p; ++p) {
        if (*p == '\r') {
            strText += '\n';
            if (p[1] == '\n') ++p;
        } else {
            strText += *p;
        }
    }
    return strText;
}

bool IsBlank(std::string_view strText) {
    for (char ch : strText)
        if (!IsRawWhiteSpace(static_cast<unsigned char>(ch))) return false;
    return true;
}

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

bool IsNameStart(unsigned char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '_' || ch == ':' || ch >= 0x80;
}

bool IsNameCharacter(unsigned char ch) { return IsNameStart(ch) || (ch >= '0' && ch <= '9') || ch == '-' || ch == '.'; }

// Whether a code point is a character at all: not U+0000, no surrogate, not
// the non-characters U+FFFE and U+FFFF, not past U+10FFFF.
bool NamesACharacter(std::uint32_t nCodePoint) {
    return nCodePoint != 0 && (nCodePoint < 0xD800 || nCodePoint > 0xDFFF) && nCodePoint != 0xFFFE &&
           nCodePoint != 0xFFFF && nCodePoint <= 0x10FFFF;
}

// A numeric reference at the start of strRest ("&#65;", "&#x41;"): its code
// point, held above U+10FFFF once past it, and its length with the ';'; a
// length of 0 where it is none (no digit, a digit of no base, no ';').
struct NumericReference {
    std::uint32_t nCodePoint = 0;
    std::size_t nLength = 0;
};

NumericReference ReadNumericReference(std::string_view strRest) {
    NumericReference reference;
    if (strRest.size() < 2 || strRest[1] != '#') return reference;
    const bool bHex = strRest.size() >= 3 && strRest[2] == 'x';
    const unsigned nBase = bHex ? 16 : 10;
    std::size_t i = bHex ? 3 : 2;
    const std::size_t nDigitsStart = i;
    std::uint32_t nCodePoint = 0;
    for (; i < strRest.size() && strRest[i] != ';'; ++i) {
        const int nDigit = HexDigit(strRest[i]);
        if (nDigit < 0 || static_cast<unsigned>(nDigit) >= nBase) return reference;
        nCodePoint = nCodePoint > 0x10FFFF ? nCodePoint : nCodePoint * nBase + static_cast<unsigned>(nDigit);
    }
    if (i == nDigitsStart || i == strRest.size()) return reference;
    reference.nCodePoint = nCodePoint;
    reference.nLength = i + 1;
    return reference;
}

// What an '&' that resolves to nothing stands for: a reference to no
// character, text that is no XML reference ("&eacute;", "&#65" without its
// ';', "&#X41;"), or neither (a plain ampersand, "AT&T", or a reference to a
// character the values cannot hold, which the row check tells by its text).
std::uint8_t UnresolvedReferenceFault(std::string_view strRest) {
    if (strRest.size() >= 2 && strRest[1] == '#') {
        const NumericReference reference = ReadNumericReference(strRest);
        if (reference.nLength == 0) return kReadNotAReference;
        return NamesACharacter(reference.nCodePoint) ? 0 : kReadReferenceToNoCharacter;
    }
    // An entity XML does not define; without its ';' the '&' is only text.
    if (strRest.size() < 2 || !IsNameStart(static_cast<unsigned char>(strRest[1]))) return 0;
    std::size_t i = 2;
    while (i < strRest.size() && IsNameCharacter(static_cast<unsigned char>(strRest[i]))) ++i;
    return i < strRest.size() && strRest[i] == ';' ? kReadNotAReference : 0;
}

// Resolves the reference that starts with the '&' at nStart. Returns the number
// of bytes consumed, or 0 when it is no reference this decoding can resolve.
std::size_t AppendReference(std::string_view strRaw, std::size_t nStart, const TextDecoding& decoding,
                            std::string& strOut) {
    static const struct {
        const char* pszName;
        char ch;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    const std::string_view strRest = strRaw.substr(nStart);
    for (const auto& entity : kEntities) {
        const std::size_t nLength = std::strlen(entity.pszName);
        if (strRest.substr(0, nLength) == entity.pszName) {
            strOut += entity.ch;
            return nLength;
        }
    }
    const NumericReference reference = ReadNumericReference(strRest);
    if (reference.nLength == 0 || !NamesACharacter(reference.nCodePoint)) return 0;
    if (!AppendReferencedCharacter(reference.nCodePoint, decoding, strOut)) return 0;
    return reference.nLength;
}

}  // namespace

std::string CondenseAndDecode(std::string_view strRaw, const TextDecoding& decoding, std::uint8_t* pnReadFaults) {
    std::uint8_t nFaults = 0;
    std::string strOut;
    strOut.reserve(strRaw.size());
    bool bSeenText = false;
    bool bPendingBlank = false;
    for (std::size_t i = 0; i < strRaw.size();) {
        const unsigned char ch = static_cast<unsigned char>(strRaw[i]);
        if (IsRawWhiteSpace(ch)) {
            if (ch == '\v' || ch == '\f') nFaults |= kReadControlAsWhiteSpace;
            bPendingBlank = bSeenText;
            ++i;
            continue;
        }
        if (bPendingBlank) strOut += ' ';
        bPendingBlank = false;
        bSeenText = true;
        if (ch == '&') {
            if (const std::size_t nConsumed = AppendReference(strRaw, i, decoding, strOut)) {
                i += nConsumed;
                continue;
            }
            nFaults |= UnresolvedReferenceFault(strRaw.substr(i));
        }
        AppendRawByte(ch, decoding, strOut);
        ++i;
    }
    if (pnReadFaults && !strOut.empty()) *pnReadFaults |= nFaults;
    return strOut;
}

FirstChildNode FindFirstChildNode(pugi::xml_node element, const TextDecoding& decoding) {
    FirstChildNode first;
    // Text that opens an element is kept in the element itself (parse_embed_pcdata).
    if (*element.value()) {
        std::string strText = CondenseAndDecode(element.value(), decoding, &first.nReadFaults);
        if (!IsBlank(strText)) {
            first.kind = FirstChildNode::Kind::Text;
            first.strText = std::move(strText);
            return first;
        }
    }
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
            case pugi::node_pcdata: {
                first.nReadFaults = 0;
                std::string strText = CondenseAndDecode(child.value(), decoding, &first.nReadFaults);
                if (IsBlank(strText)) continue;
                first.kind = FirstChildNode::Kind::Text;
                first.strText = std::move(strText);
                return first;
            }
            case pugi::node_cdata:
                // CDATA keeps its white space and is never decoded.
                first.nReadFaults = 0;
                first.kind = FirstChildNode::Kind::Text;
                first.strText = CdataText(child.value());
                ConvertRawText(first.strText, decoding);
                return first;
            case pugi::node_element:
                first.nReadFaults = 0;
                first.kind = FirstChildNode::Kind::Element;
                first.element = child;
                return first;
            default:
                first.nReadFaults = 0;
                first.kind = FirstChildNode::Kind::Other;
                return first;
        }
    }
    return first;
}

void AssignElementText(pugi::xml_node element, const TextDecoding& decoding, std::string& strOut,
                       std::uint8_t* pnReadFaults) {
    if (pnReadFaults) *pnReadFaults = 0;
    // Most values open their element and need no condensing: copied straight
    // into the caller's string, whose storage is reused (append is the plain
    // copy; assign goes through the general replace).
    if (const std::size_t nLength = CondensedLength(element.value())) {
        strOut.clear();
        strOut.append(element.value(), nLength);
        ConvertRawText(strOut, decoding);
        return;
    }
    FirstChildNode first = FindFirstChildNode(element, decoding);
    if (first.kind != FirstChildNode::Kind::Text) {
        strOut.clear();
        return;
    }
    strOut = std::move(first.strText);
    if (pnReadFaults && !strOut.empty()) *pnReadFaults = first.nReadFaults;
}

std::string ElementText(pugi::xml_node element, const TextDecoding& decoding) {
    FirstChildNode first = FindFirstChildNode(element, decoding);
    return first.kind == FirstChildNode::Kind::Text ? std::move(first.strText) : std::string();
}

}  // namespace tarvex
