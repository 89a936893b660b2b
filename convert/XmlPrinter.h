#pragma once
// Prints a price document in its established text form: four blanks of
// indentation per level, childless elements closed with " />", a text-only
// element on one line, and every line ended by CR LF.

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace tarvex {

std::string PrintXmlDocument(const pugi::xml_document& document);

// Escapes a name, value or text byte by byte: & < > " ' as entities, bytes
// below 0x20 as "&#xHH;", everything else unchanged. A complete hexadecimal
// character reference ("&#xA9;") passes through as written.
void AppendXmlEscaped(std::string_view strText, std::string& strOut);

}  // namespace tarvex
