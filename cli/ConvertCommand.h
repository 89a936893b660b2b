#pragma once
// tarvex-convert from its arguments to its exit status (ExitStatus.h).

#include "ExitStatus.h"
#include "run/DesktopFolderLookup.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tarvex::cli {

int RunConvertCommand(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                      const std::function<DesktopFolderLookup()>& findDesktopFolder);

}  // namespace tarvex::cli
