/*
 * Converts UTF-8 to UTF-16 in two passes, one to measure and one to fill.
 */
#include "WideText.h"

#include <windows.h>

namespace tarvex::win {

std::wstring Widen(const std::string& strUtf8) {
    // MultiByteToWideChar fails on a length of zero, so empty text returns early.
    if (strUtf8.empty()) return {};
    const int nSize = static_cast<int>(strUtf8.size());
    const int nWide = MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), nSize, nullptr, 0);
    std::wstring strWide(static_cast<std::size_t>(nWide), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, strUtf8.data(), nSize, strWide.data(), nWide);
    return strWide;
}

}  // namespace tarvex::win
