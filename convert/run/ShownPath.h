#pragma once
// A path as a message shows it. Paths come from outside (a report's name, a
// folder given on the command line): a control character in one could move
// the terminal's cursor or hide text, so it is shown as values are.

#include <filesystem>
#include <string>

namespace tarvex {

// PathText, with control characters and bytes that are no UTF-8 as "\xHH".
std::string ShownPath(const std::filesystem::path& path);

}  // namespace tarvex
