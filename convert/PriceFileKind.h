#pragma once
// Which price file a dropped report becomes, decided by a code in its path.

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvex {

using PriceFileKind = std::int16_t;
inline constexpr PriceFileKind KIND_A006 = 0;       // comma text, "a006price.txt"
inline constexpr PriceFileKind KIND_A005_A021 = 1;  // quoted CSV, "a005price.csv" or "a021price.csv"
inline constexpr PriceFileKind KIND_DM01 = 2;       // XML price document, "dm01price.xml"
inline constexpr PriceFileKind KIND_DD01 = 3;       // XML price document, "dd01price.xml"
inline constexpr PriceFileKind KIND_NONE = 255;

// Searches the whole path (folders and extension too), case-sensitively, for
// each code of the kind table in order; the last matching row wins. The path's
// own characters are searched: bytes on Linux, UTF-16 on Windows.
PriceFileKind DetectPriceFileKind(const std::filesystem::path& path);

// The fixed output file name of a kind; for KIND_A005_A021 the dropped path
// decides between "a005price.csv" and "a021price.csv". Empty for KIND_NONE.
std::string PriceFileName(PriceFileKind nKind, const std::filesystem::path& droppedPath);

bool IsTextKind(PriceFileKind nKind);
bool IsXmlKind(PriceFileKind nKind);

}  // namespace tarvex
