/*
 * Runs command lines through popen, reading all output before pclose gives the exit status, and
 * quotes words for them.
 */
#include "ShellCommand.h"

#include <cstdio>

#include <sys/wait.h>

namespace tarvex::test {

CommandRun RunCommand(const std::string& strCommand) {
    CommandRun run;
    std::FILE* pPipe = ::popen(strCommand.c_str(), "r");
    if (!pPipe) return run;
    char buffer[4096];
    for (std::size_t nRead; (nRead = std::fread(buffer, 1, sizeof buffer, pPipe)) > 0;)
        run.strOut.append(buffer, nRead);
    const int nStatus = ::pclose(pPipe);
    // Killed by a signal: -1, as when popen fails.
    run.nStatus = WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
    return run;
}

std::string ShellQuoted(const std::string& strText) {
    std::string strQuoted = "'";
    // A quote closes the word, adds \' and reopens it: it's becomes 'it'\''s'.
    for (const char ch : strText) strQuoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return strQuoted + "'";
}

bool HasCommand(const char* pszName) {
    return RunCommand(std::string("command -v ") + pszName + " >/dev/null 2>&1").nStatus == 0;
}

}  // namespace tarvex::test
