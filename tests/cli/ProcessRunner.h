#pragma once
// Runs a program to its end, as a script would, and collects its exit status
// and both output streams. Both streams are read at once, so a child that
// fills one pipe while the test waits on the other can't stall the run.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tarvex::test {

struct ProcessRun {
    int nExit = -1;  // on POSIX 128 + the signal when a signal ended it
    std::string strOut;
    std::string strErr;
    bool bTimedOut = false;  // the run was killed after the timeout
};

struct ProcessOptions {
    std::filesystem::path workDir;
    // Variables set for the child. On POSIX these are its whole environment;
    // on Windows they are set on top of the test's own (the system needs its
    // variables there).
    std::vector<std::pair<std::string, std::string>> environment;
    std::chrono::milliseconds timeout{std::chrono::seconds(60)};
};

// Arguments are bytes on POSIX and UTF-8 on Windows; stdin is empty.
ProcessRun RunProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const ProcessOptions& options);

}  // namespace tarvex::test
