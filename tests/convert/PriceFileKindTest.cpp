#include "rows/PriceFileKind.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// The path is the input and the last two members are the expected results; with KIND_NONE the
// expected file name is empty.
struct KindCase {
    const char* pszName;
    const char* pszPath;
    PriceFileKind kind;
    const char* pszFileName;
};

void PrintTo(const KindCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// When a path holds several codes, their order does not matter: dd01 beats dm01, dm01 beats a005,
// and a005 beats a006, so "/x/a006a005.xml" gives a005price.csv. A code counts in a folder, an
// extension or a longer run of characters, but only in all lower or all upper case.
const KindCase kKindCases[] = {
    {"a006InFileName", "/home/u/a006-report.xml", PriceFileKind::KIND_A006, "a006price.txt"},
    {"upperA006", "/home/u/A006.xml", PriceFileKind::KIND_A006, "a006price.txt"},
    {"a021Alone", "/home/u/a021.xml", PriceFileKind::KIND_A005_A021, "a021price.csv"},
    {"upperA021Alone", "/home/u/A021.xml", PriceFileKind::KIND_A005_A021, "a021price.csv"},
    {"upperA005", "/home/u/A005.xml", PriceFileKind::KIND_A005_A021, "a005price.csv"},
    {"a006FolderA021File", "/home/a006/a021.xml", PriceFileKind::KIND_A005_A021, "a021price.csv"},
    {"a021ThenA005", "/x/a021/a005.xml", PriceFileKind::KIND_A005_A021, "a005price.csv"},
    {"a005ThenA021", "/x/a005/a021.xml", PriceFileKind::KIND_A005_A021, "a005price.csv"},
    {"a006AndA005", "/x/a006a005.xml", PriceFileKind::KIND_A005_A021, "a005price.csv"},
    {"a005FolderDm01File", "/x/a005/dm01.xml", PriceFileKind::KIND_DM01, "dm01price.xml"},
    {"dm01AndDd01", "/x/dd01/dm01.xml", PriceFileKind::KIND_DD01, "dd01price.xml"},
    {"codeOnlyInFolder", "/reports/dd01/export.xml", PriceFileKind::KIND_DD01, "dd01price.xml"},
    {"codeInExtension", "/reports/export.a006", PriceFileKind::KIND_A006, "a006price.txt"},
    {"codeInsideLongerRun", "/reports/xx9a006x7.xml", PriceFileKind::KIND_A006, "a006price.txt"},
    {"mixedCaseMatchesNothing", "/x/Dm01/dD01/A00a.xml", PriceFileKind::KIND_NONE, ""},
    {"noCode", "/x/report.xml", PriceFileKind::KIND_NONE, ""},
};

class KindDetection : public testing::TestWithParam<KindCase> {};

TEST_P(KindDetection, FindsKindAndFileName) {
    const KindCase& kindCase = GetParam();
    // The name needs the path as well as the kind, because KIND_A005_A021 covers two file names.
    const PriceFileKind kind = DetectPriceFileKind(kindCase.pszPath);
    EXPECT_EQ(kind, kindCase.kind);
    EXPECT_EQ(PriceFileName(kind, kindCase.pszPath), kindCase.pszFileName);
}

INSTANTIATE_TEST_SUITE_P(Paths, KindDetection, testing::ValuesIn(kKindCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex
