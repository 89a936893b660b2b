/*
 * Carries one run of the converter from its arguments to its exit status. Help, version and usage
 * errors are answered here; a conversion first settles where the price file goes, then hands the
 * report to HandleDroppedFiles with a CliPlatform that supplies the folder and date and prints the
 * messages. The outcome that comes back alone picks the status from there on.
 */
#include "ConvertCommand.h"

#include "CliPlatform.h"
#include "CommandLine.h"
#include "HelpText.h"
#include "Messages.h"
#include "PathText.h"
#include "PriceConversion.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#ifndef TARVEX_VERSION
// Used only when the build defines no TARVEX_VERSION.
#define TARVEX_VERSION "1.0.0.1"
#endif

namespace tarvex::cli {

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<std::optional<std::filesystem::path>()>& findDesktopFolder) {
    namespace fs = std::filesystem;
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            out << CommandLineHelpText() << '\n'
                << kUsage
                << "\nexit status: 0 the price file was written\n"
                   "             1 the run stopped or was refused; nothing was created or changed\n"
                   "             2 usage error\n"
                   "             3 the price file was written but holds error rows (listed on\n"
                   "               stderr): do not send it\n"
#ifdef _WIN32
                   "    0xC000013A ended by Ctrl+C, Ctrl+Break or a closed console; nothing was\n"
                   "               created or changed\n";
#else
                   "  ended by SIGINT, SIGTERM or SIGHUP: by that signal; nothing was created or\n"
                   "               changed\n";
#endif
            return kExitCompleted;
        case CommandLine::Action::Version:
            out << "tarvex-convert " << TARVEX_VERSION << '\n';
            return kExitCompleted;
        case CommandLine::Action::UsageError:
            err << kErrorPrefix << commandLine.strProblem << '\n' << kUsage;
            return kExitUsage;
        case CommandLine::Action::Convert:
            break;
    }

    // The lookup is only stored here. With --output-dir it is replaced below, and
    // findDesktopFolder is then never called.
    CliPlatform::DesktopLookup desktopLookup = findDesktopFolder;
    if (commandLine.outputDir) {
        // Prints the row's text followed by the folder as the user typed it, not the absolute
        // path, and yields the status to return.
        auto refuse = [&](const MessageText& row) {
            WriteMessage(out, err, MakeMessage(row, row.pszText + PathText(*commandLine.outputDir)));
            return kExitStopped;
        };
        std::error_code error;
        const fs::path outputDir = fs::absolute(*commandLine.outputDir, error);
        // The error_code overloads keep a file system failure from throwing. A folder that can't
        // be examined makes exists() false and is reported as missing.
        if (error || !fs::exists(outputDir, error)) return refuse(messages::kOutputFolderMissing);
        if (!fs::is_directory(outputDir, error)) return refuse(messages::kOutputFolderNotAFolder);
        // Captures the absolute path by copy, so the lookup gives the same folder whenever the run
        // asks for it.
        desktopLookup = [outputDir]() -> std::optional<fs::path> { return outputDir; };
    }

    // The core applies every rule: the path made absolute, the kind, the date.
    CliPlatform platform(out, err, desktopLookup, commandLine.effectiveDate);
    // The parser does not check the date's form, so a malformed one is met inside the run and ends
    // with status 1, not the usage status 2.
    switch (HandleDroppedFiles({commandLine.report}, platform)) {
        case ConversionOutcome::Completed:
            return kExitCompleted;
        case ConversionOutcome::CompletedWithErrorRows:
            return kExitErrorRows;
        case ConversionOutcome::Stopped:
            break;
    }
    return kExitStopped;
}

}  // namespace tarvex::cli
