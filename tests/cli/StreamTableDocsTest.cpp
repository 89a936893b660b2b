// The README and tarvex-convert(1) print the table of what each stream
// carries for each outcome, row for row as StreamTable.h has it.

#include "StreamTable.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tarvex::test {
namespace {

std::string SourceFile(const char* pszFile) {
    return ReadFileBytes(std::filesystem::path(TARVEX_SOURCE_DIR) / pszFile);
}

// The README's table: a header, its rule, a line a row.
std::string MarkdownTable() {
    std::string strTable = "| outcome | stdout | stderr | exit status |\n|---|---|---|---|\n";
    for (const StreamRow& row : kStreamRows)
        strTable += std::string("| ") + row.pszOutcome + " | " + row.pszStdout + " | " + row.pszStderr + " | " +
                    row.pszExit + " |\n";
    return strTable;
}

// A cell in the manual page's words: spans in bold, dashes as groff wants them.
std::string ManCell(const std::string& strCell) {
    std::string strText;
    bool bInSpan = false;
    for (const char ch : strCell) {
        if (ch == '`') {
            strText += bInSpan ? "\\fR" : "\\fB";
            bInSpan = !bInSpan;
        } else if (ch == '-') {
            strText += "\\-";
        } else {
            strText += ch;
        }
    }
    return strText;
}

// The manual page's list: a tagged paragraph a row.
std::string ManList() {
    std::string strList;
    for (const StreamRow& row : kStreamRows)
        strList += ".TP\n" + ManCell(row.pszOutcome) + "\nstdout: " + ManCell(row.pszStdout) +
                   "; stderr: " + ManCell(row.pszStderr) + "; exit status: " + ManCell(row.pszExit) + ".\n";
    return strList;
}

TEST(StreamTableDocs, TheReadmePrintsTheTable) {
    const std::string strReadme = SourceFile("README.md");
    EXPECT_NE(strReadme.find(MarkdownTable()), std::string::npos) << "the README should hold:\n" << MarkdownTable();
}

TEST(StreamTableDocs, TheManualPagePrintsTheTable) {
    const std::string strPage = SourceFile("packaging/man/tarvex-convert.1");
    EXPECT_NE(strPage.find(".SH OUTPUT\n"), std::string::npos);
    EXPECT_NE(strPage.find(ManList()), std::string::npos) << "tarvex-convert.1 should hold:\n" << ManList();
}

// The cells read as the header says.
TEST(StreamTableDocs, CellsMatchTheStreamsTheyDescribe) {
    const char* const kWritten = "`Export Complete.` `Entries written to price file: N.`";
    EXPECT_TRUE(StreamMatchesCell("Export Complete.\nEntries written to price file: 12.\n", kWritten));
    EXPECT_FALSE(StreamMatchesCell("Export Complete.\nEntries written to price file: 12.\nmore\n", kWritten));
    EXPECT_FALSE(StreamMatchesCell("Export Complete.\nEntries written to price file: N2.\n", kWritten));
    EXPECT_TRUE(StreamMatchesCell("", "nothing"));
    EXPECT_FALSE(StreamMatchesCell("\n", "nothing"));
    const char* const kUsage = "`tarvex-convert: PROBLEM`, then the usage lines";
    EXPECT_TRUE(StreamMatchesCell("tarvex-convert: no REPORT given\nusage: ...\n", kUsage));
    EXPECT_FALSE(StreamMatchesCell("usage: ...\ntarvex-convert: no REPORT given\n", kUsage));
    const char* const kChecked = "what the run would print, then `Checked only: no price file was written.`";
    EXPECT_TRUE(StreamMatchesCell("a\nb\nChecked only: no price file was written.\n", kChecked));
    EXPECT_FALSE(StreamMatchesCell("Checked only: no price file was written.\nb\n", kChecked));
}

}  // namespace
}  // namespace tarvex::test
