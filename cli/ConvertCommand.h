#pragma once
// tarvex-convert from its arguments to its exit status (ExitStatus.h).

#include "ExitStatus.h"
#include "TextOutput.h"
#include "run/DesktopFolderLookup.h"
#include "run/PriceConversion.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

// The line a check ends with on stdout, after what the run would have shown.
inline constexpr const char* kCheckedNothingWritten = "Checked only: no price file was written.";

// Whether err is a terminal, where a long run shows its progress.
enum class ErrStream { NotTerminal, Terminal };

// A conversion reads and writes through seams (tests give a slow report).
int RunConvertCommand(const std::vector<std::string>& arguments, TextOutput& out, TextOutput& err,
                      const std::function<DesktopFolderLookup()>& findDesktopFolder,
                      ErrStream errStream = ErrStream::NotTerminal, const ConversionSeams& seams = {});

}  // namespace tarvex::cli
