#include "ConvertCommand.h"

#include "CliPlatform.h"
#include "CommandLine.h"
#include "Messages.h"
#include "PathText.h"
#include "PriceConversion.h"
#include "PriceFileKind.h"

#include <filesystem>
#include <ostream>
#include <system_error>

#ifndef TARVEX_VERSION
#define TARVEX_VERSION "1.0.0.1"
#endif

namespace tarvex::cli {

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<std::optional<std::filesystem::path>()>& findDesktopFolder) {
    namespace fs = std::filesystem;
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
    case CommandLine::Action::Help:
        out << "Converts one exported price report into its price file (a006 text, a005/a021 CSV,\n"
               "dm01/dd01 XML), written to the desktop folder or to --output-dir.\n\n"
            << kUsage;
        return kExitCompleted;
    case CommandLine::Action::Version:
        out << "tarvex-convert " << TARVEX_VERSION << '\n';
        return kExitCompleted;
    case CommandLine::Action::UsageError:
        err << "tarvex-convert: " << commandLine.strProblem << '\n' << kUsage;
        return kExitUsage;
    case CommandLine::Action::Convert:
        break;
    }

    // A drop from a file manager always gives the full path.
    std::error_code error;
    const fs::path report = fs::absolute(commandLine.report, error);
    if (error) {
        err << kErrorPrefix << messages::kReportUnreadablePrefix << "its path cannot be made absolute (" << error.message() << ").\n";
        return kExitStopped;
    }

    CliPlatform::DesktopLookup desktopLookup = findDesktopFolder;
    if (commandLine.outputDir) {
        const fs::path outputDir = fs::absolute(*commandLine.outputDir, error);
        if (error || !fs::exists(outputDir, error)) {
            err << kErrorPrefix << "The output folder does not exist: " << PathText(*commandLine.outputDir) << '\n';
            return kExitStopped;
        }
        if (!fs::is_directory(outputDir, error)) {
            err << kErrorPrefix << "The output folder is not a folder: " << PathText(*commandLine.outputDir) << '\n';
            return kExitStopped;
        }
        desktopLookup = [outputDir]() -> std::optional<fs::path> { return outputDir; };
    }

    // The date dialog's rule, applied up front: a command line can't be asked again.
    std::optional<CalendarDate> effectiveDate;
    if (commandLine.effectiveDate && IsXmlKind(DetectPriceFileKind(report))) {
        const EffectiveDateCheck check = CheckEffectiveDate(*commandLine.effectiveDate);
        if (!check.Accepted()) {
            WriteMessage(out, err, MakeMessage(*check.pRefusal));
            return kExitStopped;
        }
        effectiveDate = ParseEffectiveDate(*commandLine.effectiveDate);
    }

    CliPlatform platform(out, err, desktopLookup, effectiveDate);
    const ConversionOutcome outcome = RunPriceConversion(report, platform);
    return outcome == ConversionOutcome::Completed ? kExitCompleted : kExitStopped;
}

}  // namespace tarvex::cli
