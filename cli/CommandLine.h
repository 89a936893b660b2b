#pragma once
// The headless converter's command line:
//   tarvex-convert [--output-dir DIR] [--effective-date MM/DD/YYYY] REPORT
//   tarvex-convert --help | --version

#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

struct CommandLine {
    enum class Action { Convert, Help, Version, UsageError };
    Action action = Action::UsageError;
    std::string strReport;
    std::optional<std::string> outputDir;
    std::optional<std::string> effectiveDate;
    std::string strProblem;  // for UsageError
};

CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

extern const char* const kUsage;

}  // namespace tarvex::cli
