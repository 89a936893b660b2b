// Every place that tells tarvex-convert's exit statuses lists the rows of
// the one table, no more and no fewer.

#include "ExitStatus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace tarvex::cli {
namespace {

struct ExitStatusDoc {
    const char* pszName;
    const char* pszFile;  // under the source folder
    // One row: the code, then its meaning.
    const char* pszRowPattern;
    bool bSentence = false;  // the meaning begins with a capital and ends with "."
};

std::ostream& operator<<(std::ostream& out, const ExitStatusDoc& doc) { return out << doc.pszName; }

// "N meaning" a row, in the document's order.
std::vector<std::string> Rows(const std::string& strText, const ExitStatusDoc& doc) {
    std::vector<std::string> rows;
    const std::regex row(doc.pszRowPattern);
    for (std::sregex_iterator it(strText.begin(), strText.end(), row), end; it != end; ++it) {
        std::string strMeaning = (*it)[2];
        if (doc.bSentence && !strMeaning.empty()) {
            strMeaning[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(strMeaning[0])));
            if (strMeaning.back() == '.') strMeaning.pop_back();
        }
        rows.push_back(std::string((*it)[1]) + " " + strMeaning);
    }
    return rows;
}

std::vector<std::string> TableRows() {
    std::vector<std::string> rows;
    for (const ExitStatusRow& row : kExitStatuses) rows.push_back(ExitStatusCode(row) + " " + row.pszMeaning);
    return rows;
}

class ExitStatusDocs : public testing::TestWithParam<ExitStatusDoc> {};

TEST_P(ExitStatusDocs, ListTheTable) {
    const ExitStatusDoc& doc = GetParam();
    const std::string strText = test::ReadFileBytes(std::filesystem::path(TARVEX_SOURCE_DIR) / doc.pszFile);
    EXPECT_EQ(Rows(strText, doc), TableRows());
}

const ExitStatusDoc kDocs[] = {
    {"Help", nullptr, R"((?:^|\n)  (\d+|0x[0-9A-F]+)  ([^\n]*))"},
    {"Readme", "README.md", R"(\n- (\d+|0x[0-9A-F]+): ([^\n]*))"},
    {"WindowsReadme", "winapp/README.txt", R"(\n      (\d+|0x[0-9A-F]+)  ([^\n]*))"},
    {"ManualPage", "packaging/man/tarvex-convert.1", R"(\n\.B (\d+|0x[0-9A-F]+)\n([^.\n][^\n]*))", true},
};

INSTANTIATE_TEST_SUITE_P(Places, ExitStatusDocs, testing::ValuesIn(kDocs + 1, kDocs + std::size(kDocs)),
                         [](const testing::TestParamInfo<ExitStatusDoc>& info) { return info.param.pszName; });

TEST(ExitStatusHelp, ListsTheTable) {
    EXPECT_EQ(Rows(ExitStatusHelp(), kDocs[0]), TableRows());
    EXPECT_EQ(ExitStatusHelp().rfind("exit status:\n", 0), 0u);
}

}  // namespace
}  // namespace tarvex::cli
