/*
 * Turns error rows into text, one line each, and later shortens such text without losing the
 * total. The closing count line links the two steps: MoreErrorRows writes it and CountedRows reads
 * its number back, so FirstErrorRows can fold an earlier count into a new one. The opening words
 * stand in both helpers and must change together.
 */
#include "forms/PriceRowErrors.h"

#include <string_view>

namespace tarvex {

std::string DescribePriceRowError(const PriceRowError& error) {
    std::string strText = "row " + std::to_string(error.nRow);
    strText += error.strItemCode.empty() ? " (no item code): " : " (item " + error.strItemCode + "): ";
    return strText + error.strReason;
}

namespace {

std::string MoreErrorRows(std::size_t nRest) {
    return "... and " + std::to_string(nRest) + (nRest == 1 ? " more error row.\n" : " more error rows.\n");
}

// The rows a closing "... and N more error rows." line counts; 0 for any other line.
std::size_t CountedRows(std::string_view strLine) {
    constexpr std::string_view kStart = "... and ";
    if (strLine.substr(0, kStart.size()) != kStart) return 0;
    std::size_t nRows = 0;
    for (std::size_t i = kStart.size(); i < strLine.size() && strLine[i] >= '0' && strLine[i] <= '9'; ++i)
        nRows = nRows * 10 + static_cast<std::size_t>(strLine[i] - '0');
    if (nRows == 0) return 0;
    const std::string strExpected = MoreErrorRows(nRows);
    // Comparing with the rebuilt line rejects near matches such as "1 more error rows." or "05";
    // the last character is left off because strLine comes without its line feed.
    return strLine == std::string_view(strExpected).substr(0, strExpected.size() - 1) ? nRows : 0;
}

}  // namespace

std::string DescribePriceRowErrors(const std::vector<PriceRowError>& errors, std::size_t nAllErrorRows) {
    std::string strText;
    for (const PriceRowError& error : errors) {
        strText += DescribePriceRowError(error);
        strText += '\n';
    }
    if (nAllErrorRows > errors.size()) strText += MoreErrorRows(nAllErrorRows - errors.size());
    return strText;
}

std::string FirstErrorRows(const std::string& strDetails, std::size_t nMaxRows) {
    std::size_t nEnd = 0;
    for (std::size_t nRows = 0; nRows < nMaxRows && nEnd < strDetails.size(); ++nRows) {
        const std::size_t nLineEnd = strDetails.find('\n', nEnd);
        // A count line is no row, so it is left for the loop below to add up.
        if (CountedRows(std::string_view(strDetails).substr(nEnd, nLineEnd - nEnd))) break;
        nEnd = nLineEnd == std::string::npos ? strDetails.size() : nLineEnd + 1;
    }
    std::size_t nRest = 0;
    for (std::size_t nLine = nEnd; nLine < strDetails.size();) {
        std::size_t nLineEnd = strDetails.find('\n', nLine);
        if (nLineEnd == std::string::npos) nLineEnd = strDetails.size();
        const std::size_t nCounted = CountedRows(std::string_view(strDetails).substr(nLine, nLineEnd - nLine));
        // With nMaxRows 2, three rows and a closing "... and 5 more error rows." give 1 + 5 = 6. A
        // count line anywhere but at the end counts as one row.
        nRest += nCounted && nLineEnd + 1 >= strDetails.size() ? nCounted : 1;
        nLine = nLineEnd + 1;
    }
    std::string strText = strDetails.substr(0, nEnd);
    if (nRest) strText += MoreErrorRows(nRest);
    return strText;
}

}  // namespace tarvex
