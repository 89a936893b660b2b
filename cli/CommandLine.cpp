#include "CommandLine.h"

#include "PathText.h"

namespace tarvex::cli {

const char* const kUsage =
    "usage: tarvex-convert [--output-dir DIR] [--effective-date MM/DD/YYYY] REPORT\n"
    "       tarvex-convert --help | --version\n";

namespace {

CommandLine UsageError(std::string strProblem) {
    CommandLine commandLine;
    commandLine.action = CommandLine::Action::UsageError;
    commandLine.strProblem = std::move(strProblem);
    return commandLine;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine commandLine;
    std::optional<std::string> report;
    bool bOptionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& strArgument = arguments[i];
        if (!bOptionsEnded && (strArgument == "--help" || strArgument == "-h")) {
            if (arguments.size() != 1) return UsageError("--help takes no other arguments");
            commandLine.action = CommandLine::Action::Help;
            return commandLine;
        }
        if (!bOptionsEnded && strArgument == "--version") {
            if (arguments.size() != 1) return UsageError("--version takes no other arguments");
            commandLine.action = CommandLine::Action::Version;
            return commandLine;
        }
        if (!bOptionsEnded && (strArgument == "--output-dir" || strArgument == "--effective-date")) {
            const bool bOutputDir = strArgument == "--output-dir";
            if (bOutputDir ? commandLine.outputDir.has_value() : commandLine.effectiveDate.has_value())
                return UsageError(strArgument + " is given twice");
            if (i + 1 >= arguments.size()) return UsageError(strArgument + " needs a value");
            const std::string& strValue = arguments[++i];
            if (bOutputDir)
                commandLine.outputDir = PathFromText(strValue);
            else
                commandLine.effectiveDate = strValue;
            continue;
        }
        if (!bOptionsEnded && strArgument == "--") {
            bOptionsEnded = true;
            continue;
        }
        if (!bOptionsEnded && strArgument.size() > 1 && strArgument[0] == '-')
            return UsageError("unknown option " + strArgument);
        if (report) return UsageError("only one REPORT may be given");
        report = strArgument;
    }
    if (!report) return UsageError("no REPORT given");
    if (report->empty()) return UsageError("REPORT is empty");
    commandLine.action = CommandLine::Action::Convert;
    commandLine.report = PathFromText(*report);
    return commandLine;
}

}  // namespace tarvex::cli
