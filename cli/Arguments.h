#pragma once
// The program's arguments in the form ParseCommandLine reads: the system's
// bytes elsewhere, UTF-8 on Windows, so that any file name gets through.

#include <string>
#include <vector>

namespace tarvex::cli {

// The arguments after the program name.
std::vector<std::string> CommandLineArguments(int argc, char* argv[]);

}  // namespace tarvex::cli
