#pragma once
// The rows that broke the row check, as the run reports them: each row in
// words, and as many as a message box shows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarvex {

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
