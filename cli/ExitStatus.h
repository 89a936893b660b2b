#pragma once
// tarvex-convert's exit statuses, each with what it tells a script. --help
// prints this table; the READMEs and the manual page list the same rows, and
// a test holds them to it. A new status is one row here and its constant.

#include <string>

namespace tarvex::cli {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorRows = 3;

struct ExitStatusRow {
    int nCode;
    const char* pszMeaning;
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitCompleted, "the price file was written"},
    {kExitStopped, "refused or stopped: no price file was created or changed"},
    {kExitUsage, "the command line was not understood"},
    {kExitErrorRows, "the price file holds error rows, told on stderr: do not send it"},
};

// The table as --help ends: "exit status:" and one line a row.
std::string ExitStatusHelp();

}  // namespace tarvex::cli
