#include "ExitStatus.h"

namespace tarvex::cli {

std::string ExitStatusHelp() {
    std::string strHelp = "exit status:\n";
    for (const ExitStatusRow& row : kExitStatuses)
        strHelp += "  " + std::to_string(row.nCode) + "  " + row.pszMeaning + "\n";
    return strHelp;
}

}  // namespace tarvex::cli
