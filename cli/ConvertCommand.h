#pragma once
// tarvex-convert from its arguments to its exit status:
// 0 after the completion message, 1 after a stop or refusal (a message was
// printed and no price file was created or changed), 2 for a usage error,
// 3 when the price file was written but holds error rows: it must not be sent.

#include "run/DesktopFolderLookup.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

inline constexpr int kExitCompleted = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitErrorRows = 3;

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<DesktopFolderLookup()>& findDesktopFolder);

}  // namespace tarvex::cli
