#pragma once
// The desktop program's command line:
//   tarvex [REPORT]           converts REPORT as if it had been dropped
//   tarvex --help | --version prints and ends without opening a window

#include <filesystem>
#include <vector>

class QCommandLineParser;

namespace tarvex {

// The options, the report argument and the texts --help shows.
void DescribeCommandLine(QCommandLineParser& parser);

// Whether the arguments ask for --help or --version: these are answered
// before the window system is reached, so they work without a display.
bool AsksOnlyForText(int argc, char** argv);

// The reports named after the options, the file names exactly as given
// (the system's bytes). The program's own options take no value,
// so every argument that is not an option names a file; after "--" all do.
// argv must already be rid of the window system's options (QApplication
// removes them).
std::vector<std::filesystem::path> ReportArguments(int argc, char** argv);

}  // namespace tarvex
