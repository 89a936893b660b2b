#pragma once
// The desktop program's command line:
//   tarvex [Qt options] [REPORT]             converts REPORT as if it had been dropped
//   tarvex --help | --help-all | --version   prints and ends without opening a window
// The options of Qt (-style, -stylesheet, -platform, -reverse, ...) are Qt's:
// QApplication takes them out of argv before the program reads the rest.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class QCommandLineParser;

namespace tarvex {

// The options, the report argument and the texts --help shows.
void DescribeCommandLine(QCommandLineParser& parser);

// The options QApplication takes for its widgets, for --help-all: Qt lists
// those of the window system itself, not these.
void DescribeWidgetOptions(QCommandLineParser& parser);

// What the arguments ask to print instead of opening the window. These are
// answered before the window system is reached, so they work without a display.
enum class TextRequest {
    None,     // the window
    Help,     // --help, -h, -?: the program's own options
    HelpAll,  // --help-all: Qt's options too
    Version,  // --version, -v
};
TextRequest AsksOnlyForText(int argc, char** argv);

// Why the arguments left once Qt has taken its own cannot be run: "unknown
// option -x", naming the argument as given; none when they can.
std::optional<std::string> CommandLineProblem(int argc, char** argv);

// What a command line that cannot be run is answered with, after the problem.
extern const char* const kDesktopUsage;

// The reports named after the options, the file names exactly as given
// (the system's bytes). The program's own options take no value,
// so every argument that is not an option names a file; after "--" all do.
// argv must already be rid of the window system's options (QApplication
// removes them).
std::vector<std::filesystem::path> ReportArguments(int argc, char** argv);

}  // namespace tarvex
