#pragma once
// What a report's declaration says of its texts, and the 8-bit set it names.

#include "text/EightBitCharset.h"
#include "text/TextDecoding.h"

#include <optional>
#include <string>

namespace tarvex {

// What the report's declaration says of its texts.
struct ReportDeclaration {
    TextEncoding encoding = TextEncoding::Utf8;
    std::string strEncodingName;  // as declared; empty without a declaration
    // What the bytes themselves say, which the texts are read as: "UTF-8"
    // after a UTF-8 byte-order mark, "UTF-16" for a UTF-16 report; null when
    // only the declaration tells.
    const char* pszEncodingOfBytes = nullptr;
};

// The 8-bit set the report declares; none when its texts are UTF-8 already.
std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDeclaration& declaration);

// Why the report's texts cannot be read as it means them, as the words that
// follow "Cannot read the report file: "; empty when they can. A declared
// encoding this program has no table for is refused, and so is a
// declaration that its own bytes contradict (a UTF-8 byte-order mark with
// encoding="ISO-8859-1", a UTF-16 report declaring windows-1252): readers
// differ on which one wins, so the report means two things.
std::string EncodingRefusal(const ReportDeclaration& declaration);

}  // namespace tarvex
