#include "ConvertCommand.h"

#include "CliPlatform.h"
#include "CommandLine.h"
#include "run/HelpText.h"
#include "run/Messages.h"
#include "run/PriceConversion.h"
#include "run/ShownPath.h"

#include <filesystem>
#include <ostream>
#include <system_error>

namespace tarvex::cli {

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<DesktopFolderLookup()>& findDesktopFolder) {
    namespace fs = std::filesystem;
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            out << CommandLineHelpText() << '\n' << kUsage << '\n' << ExitStatusHelp();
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

    CliPlatform::DesktopLookup desktopLookup = findDesktopFolder;
    if (commandLine.outputDir) {
        auto refuse = [&](const MessageText& row) {
            WriteMessage(out, err, MakeMessage(row, row.pszText + ShownPath(*commandLine.outputDir)));
            return kExitStopped;
        };
        std::error_code error;
        const fs::path outputDir = fs::absolute(*commandLine.outputDir, error);
        if (error || !fs::exists(outputDir, error)) return refuse(messages::kOutputFolderMissing);
        if (!fs::is_directory(outputDir, error)) return refuse(messages::kOutputFolderNotAFolder);
        desktopLookup = [outputDir] { return DesktopFolderLookup::Check(outputDir); };
    }

    // The core applies every rule: the path made absolute, the kind, the date.
    CliPlatform platform(out, err, desktopLookup, commandLine.effectiveDate);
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
