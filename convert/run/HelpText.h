#pragma once
// The help texts of the front ends, built from the kind table so that a new
// kind shows in both.

#include <string>

namespace tarvex {

// F1 in the desktop program. strDesktopFolder as the message shows it; empty
// when the desktop folder cannot be found.
std::string DesktopHelpText(const std::string& strDesktopFolder);

// What tarvex-convert --help prints before its usage lines.
std::string CommandLineHelpText();

}  // namespace tarvex
