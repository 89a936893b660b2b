#include "rows/PriceFileKind.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace tarvex {
namespace {

struct KindRow {
    const char* pszLower;
    const char* pszUpper;
    PriceFileKind kind;
    const char* pszFileName;  // what a path holding this code becomes
};

// Tested in this order; a later match overwrites an earlier one. One row a line.
// clang-format off
constexpr KindRow kKindTable[] = {
    {"a006", "A006", PriceFileKind::KIND_A006, "a006price.txt"},
    {"a021", "A021", PriceFileKind::KIND_A005_A021, "a021price.csv"},
    {"a005", "A005", PriceFileKind::KIND_A005_A021, "a005price.csv"},
    {"dm01", "DM01", PriceFileKind::KIND_DM01, "dm01price.xml"},
    {"dd01", "DD01", PriceFileKind::KIND_DD01, "dd01price.xml"},
};
// clang-format on

// "x, y or z" from the rows that pass, in table order.
template <typename Select>
std::string ListOfRows(Select select, const char* pszLastJoin) {
    std::vector<std::string> items;
    for (const KindRow& row : kKindTable)
        if (const char* pszItem = select(row)) items.push_back(pszItem);
    std::string strList;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) strList += i + 1 == items.size() ? pszLastJoin : ", ";
        strList += items[i];
    }
    return strList;
}

// The codes are ASCII, so they compare alike with bytes and with UTF-16 units.
bool Contains(const std::filesystem::path& path, const char* pszCode) {
    using Char = std::filesystem::path::value_type;
    const std::basic_string_view<Char> text = path.native();
    const char* pszEnd = pszCode + std::strlen(pszCode);
    return std::search(text.begin(), text.end(), pszCode, pszEnd, [](Char c, char code) {
               return c == static_cast<Char>(static_cast<unsigned char>(code));
           }) != text.end();
}

}  // namespace

PriceFileKind DetectPriceFileKind(const std::filesystem::path& path) {
    PriceFileKind kind = PriceFileKind::KIND_NONE;
    for (const KindRow& row : kKindTable) {
        if (Contains(path, row.pszLower) || Contains(path, row.pszUpper)) kind = row.kind;
    }
    return kind;
}

std::string PriceFileName(PriceFileKind kind, const std::filesystem::path& droppedPath) {
    // The kind's first row gives its name unless a later row of the kind
    // matches the path: a021 unless the path holds a005.
    const char* pszName = nullptr;
    for (const KindRow& row : kKindTable) {
        if (row.kind != kind) continue;
        if (!pszName || Contains(droppedPath, row.pszLower) || Contains(droppedPath, row.pszUpper))
            pszName = row.pszFileName;
    }
    return pszName ? pszName : std::string();
}

std::string KindCodeList() {
    return ListOfRows([](const KindRow& row) { return row.pszLower; }, " or ");
}

std::string XmlKindCodeList() {
    return ListOfRows([](const KindRow& row) { return IsXmlKind(row.kind) ? row.pszLower : nullptr; }, " and ");
}

std::string PriceFileNameList() {
    return ListOfRows([](const KindRow& row) { return row.pszFileName; }, " or ");
}

bool IsXmlKind(PriceFileKind kind) { return kind == PriceFileKind::KIND_DM01 || kind == PriceFileKind::KIND_DD01; }

}  // namespace tarvex
