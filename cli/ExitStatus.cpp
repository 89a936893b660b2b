#include "ExitStatus.h"

#include <cstdio>

namespace tarvex::cli {

std::string ExitStatusCode(const ExitStatusRow& row) {
    // 3 gives "3"; 0xC000013A is above 255 and gives "0xC000013A", ten characters.
    if (row.nCode <= 255) return std::to_string(row.nCode);
    char szCode[16];
    std::snprintf(szCode, sizeof szCode, "0x%X", row.nCode);
    return szCode;
}

std::string ExitStatusHelp(bool bForWindows) {
    std::string strHelp = "exit status:\n";
    std::string strWindowsOnly;
    for (const ExitStatusRow& row : kExitStatuses) {
        const std::string strLine = "  " + ExitStatusCode(row) + "  " + row.pszMeaning + "\n";
        (row.bWindowsOnly && !bForWindows ? strWindowsOnly : strHelp) += strLine;
    }
    if (!strWindowsOnly.empty()) strHelp += std::string(kWindowsOnlyHeading) + "\n" + strWindowsOnly;
    return strHelp;
}

}  // namespace tarvex::cli
