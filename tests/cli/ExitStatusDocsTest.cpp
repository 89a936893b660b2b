// Every place that tells tarvex-convert's exit statuses lists the rows of
// the one table, no more and no fewer; the places read on other systems than
// Windows list the Windows-only rows apart, after their heading.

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
    // What stands before the Windows-only rows; null: a Windows document, which
    // lists every row as its own.
    const char* pszWindowsOnlyHeading = nullptr;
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

enum class Rowset { Every, Portable, WindowsOnly };

std::vector<std::string> TableRows(Rowset rowset) {
    std::vector<std::string> rows;
    for (const ExitStatusRow& row : kExitStatuses)
        if (rowset == Rowset::Every || row.bWindowsOnly == (rowset == Rowset::WindowsOnly))
            rows.push_back(ExitStatusCode(row) + " " + row.pszMeaning);
    return rows;
}

// The rows of the document's text, checked against the table.
void ExpectTheTable(const std::string& strText, const ExitStatusDoc& doc) {
    if (doc.pszWindowsOnlyHeading == nullptr) {
        EXPECT_EQ(Rows(strText, doc), TableRows(Rowset::Every));
        return;
    }
    const std::size_t nHeading = strText.find(doc.pszWindowsOnlyHeading);
    ASSERT_NE(nHeading, std::string::npos) << "no \"" << doc.pszWindowsOnlyHeading << "\"";
    EXPECT_EQ(strText.find(doc.pszWindowsOnlyHeading, nHeading + 1), std::string::npos);
    EXPECT_EQ(Rows(strText.substr(0, nHeading), doc), TableRows(Rowset::Portable));
    EXPECT_EQ(Rows(strText.substr(nHeading), doc), TableRows(Rowset::WindowsOnly));
}

class ExitStatusDocs : public testing::TestWithParam<ExitStatusDoc> {};

TEST_P(ExitStatusDocs, ListTheTable) {
    const ExitStatusDoc& doc = GetParam();
    ExpectTheTable(test::ReadFileBytes(std::filesystem::path(TARVEX_SOURCE_DIR) / doc.pszFile), doc);
}

const char kHelpRow[] = R"((?:^|\n)  (\d+|0x[0-9A-F]+)  ([^\n]*))";
const ExitStatusDoc kDocs[] = {
    {"Readme", "README.md", R"(\n- (\d+|0x[0-9A-F]+): ([^\n]*))", false, "\nOn Windows only:\n"},
    {"WindowsReadme", "winapp/README.txt", R"(\n      (\d+|0x[0-9A-F]+)  ([^\n]*))"},
    {"ManualPage", "packaging/man/tarvex-convert.1", R"(\n\.B (\d+|0x[0-9A-F]+)\n([^.\n][^\n]*))", true,
     "\n.PP\nOn Windows only:\n"},
};

INSTANTIATE_TEST_SUITE_P(Places, ExitStatusDocs, testing::ValuesIn(kDocs),
                         [](const testing::TestParamInfo<ExitStatusDoc>& info) { return info.param.pszName; });

TEST(ExitStatusHelp, ListsTheTableAsEachSystemEndsItsRun) {
    const ExitStatusDoc kWindowsHelp{"WindowsHelp", nullptr, kHelpRow};
    const ExitStatusDoc kOtherHelp{"Help", nullptr, kHelpRow, false, "\non Windows only:\n"};
    ExpectTheTable(ExitStatusHelp(true), kWindowsHelp);
    ExpectTheTable(ExitStatusHelp(false), kOtherHelp);
    EXPECT_EQ(ExitStatusHelp(true).find(kWindowsOnlyHeading), std::string::npos);
    EXPECT_EQ(ExitStatusHelp(), ExitStatusHelp(kBuiltForWindows));
    EXPECT_EQ(ExitStatusHelp().rfind("exit status:\n", 0), 0u);
}

}  // namespace
}  // namespace tarvex::cli
