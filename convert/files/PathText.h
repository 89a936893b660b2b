#pragma once
// A path as message text: the system's bytes on Linux, UTF-8 on Windows,
// the same 8-bit form every message of the core uses.

#include <filesystem>
#include <string>

namespace tarvex {

std::string PathText(const std::filesystem::path& path);

// The inverse, for text from a command line or a test.
std::filesystem::path PathFromText(const std::string& strText);

}  // namespace tarvex
