#pragma once
// How a report's bytes are parsed: the parser's options, the wide encodings
// that are refused, and the encoding the declaration gives the texts.

#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <cstddef>

namespace tarvex {

// How the report is parsed: comments and processing instructions are kept
// because they decide what an element's first child node is; entities and line
// ends are left raw (see ElementText); text that opens an element is kept in
// the element itself.
constexpr unsigned kReportParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                         pugi::parse_declaration | pugi::parse_doctype | pugi::parse_embed_pcdata;

// The wide encodings that 8-bit parsing would misread ("UTF-16", "UTF-32"),
// named from a file's first four bytes; null for any other start.
const char* WideEncodingName(const char* pData, std::size_t nSize);

// How the texts of a parsed document are decoded: from its declaration, the
// first node of the document, unless a byte-order mark or UTF-16 said UTF-8.
TextEncoding DeclaredEncoding(const pugi::xml_document& document, bool bHasByteOrderMark);

}  // namespace tarvex
