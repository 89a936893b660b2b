#pragma once
// The headless converter's command line:
//   tarvex-convert [--check] [--quiet] [--output-dir DIR] [--effective-date MM/DD/YYYY] REPORT
//   tarvex-convert --help | --version

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::UsageError;
    std::filesystem::path report;
    std::optional<std::filesystem::path> outputDir;
    std::optional<std::string> effectiveDate;
    bool bCheck = false;     // --check: tell what a run would, write nothing
    bool bQuiet = false;     // no progress line, even on a terminal
    std::string strProblem;  // for UsageError
};

// The arguments after the program name, as PathText writes paths (UTF-8 on
// Windows, the system's bytes elsewhere).
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace tarvex::cli
