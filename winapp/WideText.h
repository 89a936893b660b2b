#pragma once
// The core's texts are UTF-8 on Windows; the wide calls take UTF-16.

#include <string>

namespace tarvex::win {

std::wstring Widen(const std::string& strUtf8);

}  // namespace tarvex::win
