#include "CommandLine.h"

#include "files/PathText.h"

namespace tarvex::cli {

const char* const kUsage =
    "usage: tarvex-convert [--check] [--quiet] [--output-dir DIR] [--effective-date MM/DD/YYYY] REPORT\n"
    "       tarvex-convert --help | --version\n";

namespace {

// Starts from a fresh CommandLine, so options read before the problem are not passed on.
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
        // "--name VALUE" or "--name=VALUE".
        const std::string strName = strArgument.substr(0, strArgument.find('='));
        if (!bOptionsEnded && (strName == "--output-dir" || strName == "--effective-date")) {
            const bool bOutputDir = strName == "--output-dir";
            if (bOutputDir ? commandLine.outputDir.has_value() : commandLine.effectiveDate.has_value())
                return UsageError(strName + " is given twice");
            const bool bJoined = strName.size() < strArgument.size();
            if (!bJoined && i + 1 >= arguments.size()) return UsageError(strName + " needs a value");
            const std::string strValue = bJoined ? strArgument.substr(strName.size() + 1) : arguments[++i];
            if (strValue.empty()) return UsageError(strName + " needs a value");
            if (bOutputDir)
                commandLine.outputDir = PathFromText(strValue);
            else
                commandLine.effectiveDate = strValue;
            continue;
        }
        if (!bOptionsEnded && strArgument == "--check") {
            if (commandLine.bCheck) return UsageError("--check is given twice");
            commandLine.bCheck = true;
            continue;
        }
        if (!bOptionsEnded && strArgument == "--quiet") {
            commandLine.bQuiet = true;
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
