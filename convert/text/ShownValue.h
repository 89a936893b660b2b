#pragma once
// How a message shows a value taken from a report or a path: readable on any
// terminal or message box, whatever bytes it holds.

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

class EightBitCharset;

// A value as a message shows it: UTF-8 (converted from pCharset when given),
// control characters, U+2028, U+2029 and bytes that are no UTF-8 as "\xHH", and cut after
// nMaxCharacters with "...".
std::string ShownValue(std::string_view strValue, const EightBitCharset* pCharset = nullptr,
                       std::size_t nMaxCharacters = 40);

}  // namespace tarvex
