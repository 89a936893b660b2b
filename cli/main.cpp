// tarvex-convert: the headless converter, the same conversion run as the
// desktop program with its messages on the terminal.

#include "Arguments.h"
#include "CliPlatform.h"
#include "ConvertCommand.h"
#include "DesktopFolder.h"
#include "ProcessSetup.h"
#include "Terminal.h"
#include "TextOutput.h"

#include <cstdio>
#include <exception>
#include <string>

int main(int argc, char* argv[]) {
    tarvex::cli::StdioOutput out(stdout);
    tarvex::cli::StdioOutput err(stderr);
    tarvex::cli::PrepareProcess(out);
    int nExit = tarvex::cli::kExitStopped;
    try {
        const std::vector<std::string> arguments = tarvex::cli::CommandLineArguments(argc, argv);
        const tarvex::cli::ErrStream errStream = tarvex::cli::StandardErrorIsTerminal()
                                                     ? tarvex::cli::ErrStream::Terminal
                                                     : tarvex::cli::ErrStream::NotTerminal;
        nExit = tarvex::cli::RunConvertCommand(arguments, out, err, tarvex::FindDesktopFolder, errStream);
    } catch (const std::exception& error) {
        // The run has its own boundary; this one holds for the rest.
        err.Write(std::string(tarvex::cli::kErrorPrefix) + error.what() + "\n");
    }
    tarvex::cli::CheckStandardOutput(out, err);
    return nExit;
}
