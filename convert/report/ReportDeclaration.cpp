#include "report/ReportDeclaration.h"

namespace tarvex {

std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDeclaration& declaration) {
    if (declaration.encoding == TextEncoding::Utf8) return std::nullopt;
    return EightBitCharset::Named(declaration.strEncodingName);
}

}  // namespace tarvex
