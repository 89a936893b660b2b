/*
 * Converts paths to and from std::string, through the u8 functions on Windows, where native paths
 * are wide characters.
 */
#include "files/PathText.h"

namespace tarvex {

std::string PathText(const std::filesystem::path& path) {
#ifdef _WIN32
    return path.u8string();
#else
    return path.native();
#endif
}

std::filesystem::path PathFromText(const std::string& strText) {
#ifdef _WIN32
    return std::filesystem::u8path(strText);
#else
    return std::filesystem::path(strText);
#endif
}

}  // namespace tarvex
