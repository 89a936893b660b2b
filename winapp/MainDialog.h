#pragma once
// The main window, IDD_MAIN_DIALOG: takes one dropped report file (or one
// chosen with Ctrl+O or a double-click, or named on the command line) and
// hands it to the core's drop entry point.

#include <filesystem>
#include <vector>

namespace tarvex::win {

// Runs the main window modally; returns its end code. startupFiles, when
// given, are converted as a drop as soon as the window is up.
int RunMainDialog(const std::vector<std::filesystem::path>& startupFiles);

}  // namespace tarvex::win
