#pragma once
// The values captured for one item while a report section is read.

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

}  // namespace tarvex
