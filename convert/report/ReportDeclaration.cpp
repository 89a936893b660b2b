#include "report/ReportDeclaration.h"

#include "text/EightBitCharset.h"
#include "text/ShownValue.h"

namespace tarvex {
namespace {

bool NamesUtf16(std::string_view strName) {
    const std::string strKey = EncodingNameKey(strName);
    return strKey.rfind("UTF16", 0) == 0 || strKey == "UCS2" || strKey == "ISO10646UCS2";
}

bool NamesWideEncoding(std::string_view strName) {
    const std::string strKey = EncodingNameKey(strName);
    return NamesUtf16(strName) || strKey.rfind("UTF32", 0) == 0 || strKey == "UCS4" || strKey == "ISO10646UCS4";
}

}  // namespace

std::string EncodingRefusal(const ReportDeclaration& declaration) {
    const std::string& strName = declaration.strEncodingName;
    const std::string strShown = "\"" + ShownValue(strName) + "\"";
    if (declaration.pszEncodingOfBytes) {
        const bool bUtf16 = std::string_view(declaration.pszEncodingOfBytes) == "UTF-16";
        if (strName.empty() || (bUtf16 ? NamesUtf16(strName) : NamesUtf8(strName))) return {};
        return std::string(bUtf16 ? "it is written in UTF-16" : "it begins with a UTF-8 byte-order mark") +
               ", but its declaration names the encoding " + strShown;
    }
    if (declaration.encoding == TextEncoding::Utf8) return {};
    if (NamesWideEncoding(strName))
        return "its declaration names the encoding " + strShown + ", but it is not written in it";
    if (EightBitCharset::Named(strName).IsKnown()) return {};
    return "its declaration names the encoding " + strShown + ", which this program cannot read";
}

std::optional<EightBitCharset> DeclaredEightBitCharset(const ReportDeclaration& declaration) {
    if (declaration.encoding == TextEncoding::Utf8) return std::nullopt;
    return EightBitCharset::Named(declaration.strEncodingName);
}

}  // namespace tarvex
