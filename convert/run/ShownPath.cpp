#include "run/ShownPath.h"

#include "files/PathText.h"
#include "text/ShownValue.h"

#include <string>

namespace tarvex {

std::string ShownPath(const std::filesystem::path& path) {
    return ShownValue(PathText(path), nullptr, std::string::npos);
}

}  // namespace tarvex
