#pragma once
// tarvex-convert's exit statuses, each with what it tells a script. --help
// prints this table; the READMEs and the manual page list the same rows, and
// a test holds them to it. A new status is one row here and its constant.

#include <string>

namespace tarvex::cli {

#ifdef _WIN32
inline constexpr bool kBuiltForWindows = true;
#else
inline constexpr bool kBuiltForWindows = false;
#endif

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorRows = 3;
// Windows: the system's own code for a process ended by Ctrl+C
// (-1073741510 as a signed status), which no script takes for 0 or 3.
inline constexpr unsigned kExitInterrupted = 0xC000013A;

// A code above 255 is one of the system's own and is shown in hex.
struct ExitStatusRow {
    unsigned nCode;
    const char* pszMeaning;
    // Only the Windows build ends with it; the documents of the other
    // systems list it apart, under kWindowsOnlyHeading.
    bool bWindowsOnly = false;
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitCompleted, "the price file was written"},
    {kExitStopped, "refused or stopped: no price file was created or changed"},
    {kExitUsage, "the command line was not understood"},
    {kExitErrorRows, "the price file holds error rows, told on stderr: do not send it"},
    {kExitInterrupted, "ended by Ctrl+C, Ctrl+Break or a closed console: nothing was created or changed", true},
};

// What stands before the Windows-only rows where they are listed apart.
inline constexpr const char* kWindowsOnlyHeading = "on Windows only:";

// A row's code as the documents write it: "3", "0xC000013A".
std::string ExitStatusCode(const ExitStatusRow& row);

// The table as --help ends: "exit status:" and one line a row. Built for
// Windows every row is one of its own; elsewhere the Windows-only rows follow
// under kWindowsOnlyHeading.
std::string ExitStatusHelp(bool bForWindows = kBuiltForWindows);

}  // namespace tarvex::cli
