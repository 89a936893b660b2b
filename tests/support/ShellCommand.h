#pragma once
// Runs a command through the shell and takes its output: the tests that read
// price files back with readers no one here wrote (Python, xmllint). POSIX
// only; those readers are Linux tools.

#include <string>

namespace tarvex::test {

// Output of a command, with its exit status (-1 when it did not exit).
struct CommandRun {
    int nStatus = -1;
    std::string strOut;
};

CommandRun RunCommand(const std::string& strCommand);

// strText as one word of a shell command line, whatever it holds.
std::string ShellQuoted(const std::string& strText);

// Whether the shell finds the command.
bool HasCommand(const char* pszName);

}  // namespace tarvex::test
