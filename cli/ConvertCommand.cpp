#include "ConvertCommand.h"

#include "CliPlatform.h"
#include "CommandLine.h"
#include "run/DesktopFolderLookup.h"
#include "run/HelpText.h"
#include "run/Messages.h"
#include "run/PriceConversion.h"
#include "run/ShownPath.h"

#include <filesystem>
#include <system_error>

namespace tarvex::cli {

namespace {

const char* const kCheckHelp =
    "--check reads the report and applies every rule as a run does, prints what the run would\n"
    "print (the error rows too) and writes nothing; no date is needed. Its exit status: 0 the\n"
    "report converts cleanly, 3 the price file would hold error rows, 1 it is refused.\n";

}  // namespace

int RunConvertCommand(const std::vector<std::string>& arguments, TextOutput& out, TextOutput& err,
                      const std::function<DesktopFolderLookup()>& findDesktopFolder, ErrStream errStream,
                      const ConversionSeams& seams) {
    namespace fs = std::filesystem;
    const CommandLine commandLine = ParseCommandLine(arguments);
    switch (commandLine.action) {
        case CommandLine::Action::Help:
            out.Write(CommandLineHelpText() + kCheckHelp + "\n" + kUsage + "\n" + ExitStatusHelp());
            return kExitCompleted;
        case CommandLine::Action::Version:
            out.Write("tarvex-convert " TARVEX_VERSION "\n");
            return kExitCompleted;
        case CommandLine::Action::UsageError:
            err.Write(kErrorPrefix + commandLine.strProblem + "\n" + kUsage);
            return kExitUsage;
        case CommandLine::Action::Convert:
            break;
    }

    CliPlatform::DesktopLookup desktopLookup = findDesktopFolder;
    if (commandLine.outputDir) {
        auto refuse = [&](const MessageText& row, const std::string& strReason = {}) {
            std::string strText = row.pszText;
            const std::size_t nReason = strText.find("%s");
            if (nReason != std::string::npos) strText.replace(nReason, 2, strReason);
            WriteMessage(out, err, MakeMessage(row, strText + ShownPath(*commandLine.outputDir)));
            return kExitStopped;
        };
        std::error_code error;
        const fs::path outputDir = fs::absolute(*commandLine.outputDir, error);
        if (error) return refuse(messages::kOutputFolderUnreachable, error.message());
        // The same rule as for the desktop folder, with the folder as given in the words.
        const DesktopFolderLookup lookup = DesktopFolderLookup::Check(outputDir);
        switch (lookup.Status()) {
            case DesktopFolderStatus::Found:
                break;
            case DesktopFolderStatus::Unreachable:
                return refuse(messages::kOutputFolderUnreachable, lookup.SystemReason());
            case DesktopFolderStatus::NotAFolder:
                return refuse(messages::kOutputFolderNotAFolder);
            case DesktopFolderStatus::NotNamed:
            case DesktopFolderStatus::Relative:
            case DesktopFolderStatus::Missing:
                return refuse(messages::kOutputFolderMissing);
        }
        desktopLookup = [outputDir] { return DesktopFolderLookup::Check(outputDir); };
    }

    // The core applies every rule: the path made absolute, the kind, the date.
    // Progress only for a person watching; a pipe or a file gets none.
    ProgressLine progressLine(err);
    const bool bProgress = errStream == ErrStream::Terminal && !commandLine.bQuiet;
    CliPlatform platform(out, err, desktopLookup, commandLine.effectiveDate, bProgress ? &progressLine : nullptr);
    const std::vector<fs::path> reports{commandLine.report};
    const ConversionOutcome outcome =
        commandLine.bCheck ? CheckDroppedFiles(reports, platform) : HandleDroppedFiles(reports, platform, seams);
    progressLine.Clear();
    if (commandLine.bCheck && outcome != ConversionOutcome::Stopped)
        out.Write(std::string(kCheckedNothingWritten) + "\n");
    switch (outcome) {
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
