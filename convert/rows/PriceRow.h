#pragma once
// The values captured for one item while a report section is read.

#include <iterator>
#include <string>

namespace tarvex {

struct PriceRow {
    std::string strItemCode;             // cusprdnum1
    std::string strAmount;               // num11
    std::string strOrderCode;            // prdnum1
    std::string strDescription;          // prddsc1
    std::string strUnitCode;             // umcod1
    std::string strUnitPrice;            // prcbyum1
    std::string strCustomerDescription;  // CusDescUpper1
    std::string strReceivingUnitFlag;    // Text3: "1" or empty
};

// Every value of a row, for what treats them all alike.
inline constexpr std::string PriceRow::*kEveryPriceRowField[] = {
    &PriceRow::strItemCode, &PriceRow::strAmount,    &PriceRow::strOrderCode,           &PriceRow::strDescription,
    &PriceRow::strUnitCode, &PriceRow::strUnitPrice, &PriceRow::strCustomerDescription, &PriceRow::strReceivingUnitFlag,
};
// A value added to the row belongs in the list too.
static_assert(sizeof(PriceRow) == std::size(kEveryPriceRowField) * sizeof(std::string));

}  // namespace tarvex
