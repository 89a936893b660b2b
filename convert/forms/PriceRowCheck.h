#pragma once
// The rule every row handed to a writer is held to: a row is an error when
// its file cannot carry it faithfully or the receiving side cannot use it.
// The file is written whole either way; error rows only tell the user that
// it must not be sent.

#include "rows/PriceFileKind.h"
#include "rows/PriceRow.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarvex {

class EightBitCharset;

// Why the row breaks the rule for the form of kind, in words ("the amount
// "12,50" is not a number"), several reasons joined by "; "; empty when the
// row is sound. Only values the form writes are looked at. pCharset is the
// report's 8-bit character set, null when the report is UTF-8: the text and
// CSV values are in that set, the XML values are UTF-8 converted from it.
std::string CheckPriceRow(PriceFileKind kind, const PriceRow& row, const EightBitCharset* pCharset = nullptr);

}  // namespace tarvex
