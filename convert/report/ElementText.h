#pragma once
// The text of a report element, as the report format is read:
// the first child node's text when that node is text, with raw white space
// condensed and then entities resolved.

#include "rows/PriceRow.h"
#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace tarvex {

// What an element's first child node is. Text that is blank after decoding
// is no node at all, so it never counts as first.
struct FirstChildNode {
    enum class Kind { None, Text, Element, Other };
    Kind kind = Kind::None;
    std::string strText;         // for Kind::Text
    std::uint8_t nReadFaults{};  // for Kind::Text: the ReadFault bits of strText
    pugi::xml_node element;      // for Kind::Element
};

FirstChildNode FindFirstChildNode(pugi::xml_node element, const TextDecoding& decoding);

// The element's text, or "" when its first child node is not text.
std::string ElementText(pugi::xml_node element, const TextDecoding& decoding);

// The same text, assigned to strOut (whose storage is reused when it can be);
// its ReadFault bits in *pnReadFaults when given (none for an empty text).
void AssignElementText(pugi::xml_node element, const TextDecoding& decoding, std::string& strOut,
                       std::uint8_t* pnReadFaults = nullptr);

// Drops raw white space at both ends, turns each inner raw run into one blank,
// and resolves the five predefined entities and character references. A
// reference that names no character this decoding can hold stays as written;
// so does one that names no character at all (U+0000, a surrogate, U+FFFE,
// U+FFFF, past U+10FFFF) or is no XML reference ("&eacute;", "&#65", "&#X41;"),
// which adds its ReadFault bit to *pnReadFaults when given, as a raw VT or FF
// does, condensed like the white space it is not in XML.
std::string CondenseAndDecode(std::string_view strRaw, const TextDecoding& decoding,
                              std::uint8_t* pnReadFaults = nullptr);

}  // namespace tarvex
