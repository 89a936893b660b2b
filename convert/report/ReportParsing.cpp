#include "report/ReportParsing.h"

#include "text/EightBitCharset.h"

#include <cstring>

namespace tarvex {
namespace {

bool StartsWith(const char* pData, std::size_t nSize, const char* pszPrefix, std::size_t nPrefix) {
    return nSize >= nPrefix && std::memcmp(pData, pszPrefix, nPrefix) == 0;
}

}  // namespace

const char* WideEncodingName(const char* pData, std::size_t nSize) {
    if (StartsWith(pData, nSize, "\x00\x00\xFE\xFF", 4) || StartsWith(pData, nSize, "\xFF\xFE\x00\x00", 4) ||
        StartsWith(pData, nSize, "\x00\x00\x00<", 4) || StartsWith(pData, nSize, "<\x00\x00\x00", 4))
        return "UTF-32";
    if (StartsWith(pData, nSize, "\xFE\xFF", 2) || StartsWith(pData, nSize, "\xFF\xFE", 2) ||
        StartsWith(pData, nSize, "\x00<", 2) || StartsWith(pData, nSize, "<\x00", 2))
        return "UTF-16";
    return nullptr;
}

TextEncoding DeclaredEncoding(const pugi::xml_document& document, bool bHasByteOrderMark) {
    if (bHasByteOrderMark) return TextEncoding::Utf8;
    const pugi::xml_node first = document.first_child();
    if (first.type() != pugi::node_declaration) return TextEncoding::Utf8;
    const char* pszEncoding = first.attribute("encoding").value();
    if (!*pszEncoding || NamesUtf8(pszEncoding)) return TextEncoding::Utf8;
    return TextEncoding::Legacy;
}

}  // namespace tarvex
