#pragma once
// The main window, IDD_MAIN_DIALOG: takes one dropped report file (or one
// chosen with Ctrl+O or a double-click, or named on the command line) and
// hands it to the core's drop entry point.

#include "run/PriceConversion.h"

#include <filesystem>
#include <vector>

namespace tarvex::win {

// Runs the main window modally; returns its end code. startupFiles, when
// given, are converted as a drop as soon as the window is up. Runs read and
// write through seams (tests read a report slowly).
//
// A long run stays on this thread, as every run does: the core's progress
// call (Win32Platform::ReportProgress) shows the progress and hands the
// window's pending messages on before the run reads on, as the date dialog's
// own loop does. So the window repaints, answers the system and takes Cancel
// and Esc while the run goes on; a second drop, Ctrl+O, a double-click, F1
// and Enter are not taken meanwhile.
int RunMainDialog(const std::vector<std::filesystem::path>& startupFiles, const ConversionSeams& seams = {});

}  // namespace tarvex::win
