/*
 * Picks the kind of price file from a code found anywhere in the dropped path, then the output
 * name from that kind. The codes a005 and a021 share one kind, so PriceFileName has to search the
 * path again to tell them apart.
 */
#include "PriceFileKind.h"

namespace tarvex {
namespace {

struct KindRow {
    const char* pszLower;
    const char* pszUpper;
    PriceFileKind nKind;
};

// Tested in this order; a later match overwrites an earlier one.
constexpr KindRow kKindTable[] = {
    {"a006", "A006", KIND_A006},
    {"a021", "A021", KIND_A005_A021},
    {"a005", "A005", KIND_A005_A021},
    {"dm01", "DM01", KIND_DM01},
    {"dd01", "DD01", KIND_DD01},
};

bool Contains(std::string_view strText, const char* pszCode) {
    return strText.find(pszCode) != std::string_view::npos;
}

}  // namespace

PriceFileKind DetectPriceFileKind(std::string_view strPath) {
    PriceFileKind nKind = KIND_NONE;
    for (const KindRow& row : kKindTable) {
        // There is no break, so a path holding both dm01 and a006 gives KIND_DM01. A mixed-case
        // code such as Dm01 matches neither spelling.
        if (Contains(strPath, row.pszLower) || Contains(strPath, row.pszUpper)) nKind = row.nKind;
    }
    return nKind;
}

std::string PriceFileName(PriceFileKind nKind, std::string_view strDroppedPath) {
    switch (nKind) {
    case KIND_A006:
        return "a006price.txt";
    case KIND_A005_A021:
        // a005 wins when the path holds both codes; a021price.csv is the fallback.
        return Contains(strDroppedPath, "a005") || Contains(strDroppedPath, "A005") ? "a005price.csv"
                                                                                     : "a021price.csv";
    case KIND_DM01:
        return "dm01price.xml";
    case KIND_DD01:
        return "dd01price.xml";
    default:
        return {};
    }
}

bool IsTextKind(PriceFileKind nKind) { return nKind == KIND_A006 || nKind == KIND_A005_A021; }

bool IsXmlKind(PriceFileKind nKind) { return nKind == KIND_DM01 || nKind == KIND_DD01; }

}  // namespace tarvex
