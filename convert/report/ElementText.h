#pragma once
// The text of a report element, as the report format is read:
// the first child node's text when that node is text, with raw white space
// condensed and then entities resolved.

#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tarvex {

// What an element's first child node is. Text that is blank after decoding
// is no node at all, so it never counts as first.
struct FirstChildNode {
    enum class Kind { None, Text, Element, Other };
    Kind kind = Kind::None;
    std::string strText;     // for Kind::Text
    pugi::xml_node element;  // for Kind::Element
};

FirstChildNode FindFirstChildNode(pugi::xml_node element, const TextDecoding& decoding);

// The element's text, or "" when its first child node is not text.
std::string ElementText(pugi::xml_node element, const TextDecoding& decoding);

// The same text, assigned to strOut (whose storage is reused when it can be).
void AssignElementText(pugi::xml_node element, const TextDecoding& decoding, std::string& strOut);

// Drops raw white space at both ends, turns each inner raw run into one blank,
// and resolves the five predefined entities and character references. A
// reference that names no character this decoding can hold stays as written.
std::string CondenseAndDecode(std::string_view strRaw, const TextDecoding& decoding);

}  // namespace tarvex
