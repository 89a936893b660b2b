#pragma once
// Which price file a dropped report becomes, decided by a code in its path.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvex {

// The codes are those of the format's kind table.
enum class PriceFileKind : std::int16_t {
    KIND_A006 = 0,       // comma text, "a006price.txt"
    KIND_A005_A021 = 1,  // quoted CSV, "a005price.csv" or "a021price.csv"
    KIND_DM01 = 2,       // XML price document, "dm01price.xml"
    KIND_DD01 = 3,       // XML price document, "dd01price.xml"
    KIND_NONE = 255,
};

// Searches the whole path (folders and extension too), case-sensitively, for
// each code of the kind table in order; the last matching row wins. The path's
// own characters are searched: bytes on Linux, UTF-16 on Windows.
PriceFileKind DetectPriceFileKind(const std::filesystem::path& path);

// The fixed output file name of a kind; for KIND_A005_A021 the dropped path
// decides between "a005price.csv" and "a021price.csv". Empty for KIND_NONE.
std::string PriceFileName(PriceFileKind kind, const std::filesystem::path& droppedPath);

// For help texts, from the kind table in its order:
// "a006, a021, a005, dm01 or dd01".
std::string KindCodeList();
// "dm01 and dd01": the kinds that ask for an effective date.
std::string XmlKindCodeList();
// "a006price.txt, a021price.csv, a005price.csv, dm01price.xml or dd01price.xml".
std::string PriceFileNameList();

bool IsXmlKind(PriceFileKind kind);

}  // namespace tarvex
