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
};

// The 8-bit set the report declares; none when its texts are UTF-8 already.
std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDeclaration& declaration);

}  // namespace tarvex
