#pragma once
// The rule every row handed to a writer is held to: a row is an error when
// its file cannot carry it faithfully or the receiving side cannot use it.
// The file is written whole either way; error rows only tell the user that
// it must not be sent.

#include "forms/PriceRow.h"
#include "run/PriceFileKind.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

class EightBitCharset;

// Why the row breaks the rule for the form of nKind, in words ("the amount
// "12,50" is not a number"), several reasons joined by "; "; empty when the
// row is sound. Only values the form writes are looked at. pCharset is the
// report's 8-bit character set, from which the XML kinds convert their
// texts; null when the report is UTF-8.
std::string CheckPriceRow(PriceFileKind nKind, const PriceRow& row, const EightBitCharset* pCharset = nullptr);

// A value as a message shows it: UTF-8 (converted from pCharset when given),
// control characters and bytes that are no UTF-8 as "\xHH", and cut after
// nMaxCharacters with "...".
std::string ShownValue(std::string_view strValue, const EightBitCharset* pCharset = nullptr,
                       std::size_t nMaxCharacters = 40);

// One error row of a run.
struct PriceRowError {
    std::int32_t nRow = 0;    // 1-based, in file order
    std::string strItemCode;  // as ShownValue shows it
    std::string strReason;    // what CheckPriceRow said
};

// "row 12 (item 707): the amount "12,50" is not a number"
std::string DescribePriceRowError(const PriceRowError& error);

// Every error row, one a line; when nAllErrorRows counts more than are
// given, a last line counts the rest ("... and 5 more error rows.").
std::string DescribePriceRowErrors(const std::vector<PriceRowError>& errors, std::size_t nAllErrorRows = 0);

// Error rows as a message box lists them: the first nMaxRows lines of
// strDetails, then one counting the rest ("... and 5 more error rows."), a
// count that closes strDetails included.
inline constexpr std::size_t kErrorRowsInABox = 1000;
std::string FirstErrorRows(const std::string& strDetails, std::size_t nMaxRows = kErrorRowsInABox);

}  // namespace tarvex
