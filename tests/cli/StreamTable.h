#pragma once
// What tarvex-convert writes on each stream for each outcome: the one table
// the README and tarvex-convert(1) print (StreamTableDocsTest holds them to
// it) and the program is held to (ConvertCommand.StreamsCarryWhatTheTableSays).
//
// A cell is written as the README shows it: `code spans` are lines the
// stream carries, in order, where N (a number), CODE (an item code), REASON
// and PROBLEM (a text) stand for what varies; words before the first span
// allow lines before it, words after the last allow lines after it;
// "nothing" is an empty stream.

#include <regex>
#include <string>
#include <vector>

namespace tarvex::test {

struct StreamRow {
    const char* pszOutcome;
    const char* pszStdout;
    const char* pszStderr;
    const char* pszExit;  // a status, or words
};

inline constexpr StreamRow kStreamRows[] = {
    {"the price file was written", "`Export Complete.` `Entries written to price file: N.`", "nothing", "0"},
    {"the price file was written, but its folder's sync failed",
     "`Export Complete.` `Entries written to price file: N.` "
     "`The price file is in place, but the system could not confirm that it is safe on the disk (REASON).`",
     "`tarvex-convert: The price file is in place, but the system could not confirm that it is safe on the disk "
     "(REASON).`",
     "0"},
    {"the price file was written with error rows",
     "`Errors in this file.` `Error Count: N.` `Don't send this file - it is invalid.`",
     "`tarvex-convert: row N (item CODE): REASON`, one line for each of the first 1000 error rows, then one "
     "counting the rest",
     "3"},
    {"refused or stopped", "nothing", "`tarvex-convert: REASON`", "1"},
    {"stopped for want of an effective date", "nothing",
     "`tarvex-convert: The effective date must be specified.  Process Stopped. Pass --effective-date MM/DD/YYYY.`",
     "1"},
    {"the command line was not understood", "nothing", "`tarvex-convert: PROBLEM`, then the usage lines", "2"},
    {"--check", "what the run would print, then `Checked only: no price file was written.`", "what the run would print",
     "0, 3 or 1, as the run would"},
    {"--help, --version", "the text asked for", "nothing", "0"},
    {"stdout closed, full or a pipe nobody reads", "what the run would print, lost",
     "what the run would print, then `tarvex-convert: the messages could not be written to standard output`",
     "the run's"},
};

// The lines of a cell's code spans.
inline std::vector<std::string> CellLines(const std::string& strCell) {
    std::vector<std::string> lines;
    for (std::size_t nOpen = strCell.find('`'); nOpen != std::string::npos; nOpen = strCell.find('`', nOpen + 1)) {
        const std::size_t nClose = strCell.find('`', nOpen + 1);
        lines.push_back(strCell.substr(nOpen + 1, nClose - nOpen - 1));
        nOpen = nClose;
    }
    return lines;
}

// Whether a stream's text is what the cell says it carries.
inline bool StreamMatchesCell(const std::string& strStream, const std::string& strCell) {
    if (strCell == "nothing") return strStream.empty();
    const std::vector<std::string> spans = CellLines(strCell);
    const bool bLinesBefore = strCell.front() != '`';
    const bool bLinesAfter = strCell.back() != '`';
    std::string strPattern = bLinesBefore ? "(?:[^\n]*\n)*" : "";
    for (const std::string& strSpan : spans) {
        std::string strLine;
        for (const char ch : strSpan) {
            if (std::string("\\^$.|?*+()[]{}").find(ch) != std::string::npos) strLine += '\\';
            strLine += ch;
        }
        strLine = std::regex_replace(strLine, std::regex("\\bN\\b"), "[0-9]+");
        strLine = std::regex_replace(strLine, std::regex("\\bCODE\\b"), "[^)\n]*");
        strLine = std::regex_replace(strLine, std::regex("\\b(REASON|PROBLEM)\\b"), "[^\n]+");
        strPattern += strLine + "\n";
    }
    if (bLinesAfter) strPattern += "(?:[^\n]*\n)*";
    return std::regex_match(strStream, std::regex(strPattern));
}

}  // namespace tarvex::test
