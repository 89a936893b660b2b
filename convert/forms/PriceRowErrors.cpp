#include "forms/PriceRowErrors.h"

namespace tarvex {

std::string DescribePriceRowError(const PriceRowError& error) {
    std::string strText = "row " + std::to_string(error.nRow);
    strText += error.strItemCode.empty() ? " (no item code): " : " (item " + error.strItemCode + "): ";
    return strText + error.strReason;
}

std::string DescribePriceRowErrors(const std::vector<PriceRowError>& errors) {
    std::string strText;
    for (const PriceRowError& error : errors) {
        strText += DescribePriceRowError(error);
        strText += '\n';
    }
    return strText;
}

std::string FirstErrorRows(const std::string& strDetails, std::size_t nMaxRows) {
    std::size_t nEnd = 0;
    for (std::size_t nRows = 0; nRows < nMaxRows && nEnd < strDetails.size(); ++nRows) {
        const std::size_t nLineEnd = strDetails.find('\n', nEnd);
        nEnd = nLineEnd == std::string::npos ? strDetails.size() : nLineEnd + 1;
    }
    std::size_t nRest = 0;
    for (std::size_t i = nEnd; i < strDetails.size(); ++i)
        if (strDetails[i] == '\n' || i + 1 == strDetails.size()) ++nRest;
    std::string strText = strDetails.substr(0, nEnd);
    if (nRest)
        strText += "... and " + std::to_string(nRest) + (nRest == 1 ? " more error row.\n" : " more error rows.\n");
    return strText;
}

}  // namespace tarvex
