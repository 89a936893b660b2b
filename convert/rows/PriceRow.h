#pragma once
// The values captured for one item while a report section is read.

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>

namespace tarvex {

// What the reader met in a value that stands for no text, and so could not
// give as the report meant it; one bit each. The row check tells them.
enum ReadFault : std::uint8_t {
    kReadReferenceToNoCharacter = 1u << 0,  // "&#0;", "&#xD800;", "&#x110000;", "&#xFFFE;": left as written
    kReadNotAReference = 1u << 1,           // "&eacute;", "&#65" without ';', "&#X41;": left as written
    kReadControlAsWhiteSpace = 1u << 2,     // a raw VT or FF, condensed as white space
};

struct PriceRow {
    std::string strItemCode;             // cusprdnum1
    std::string strAmount;               // num11
    std::string strOrderCode;            // prdnum1
    std::string strDescription;          // prddsc1
    std::string strUnitCode;             // umcod1
    std::string strUnitPrice;            // prcbyum1
    std::string strCustomerDescription;  // CusDescUpper1
    std::string strReceivingUnitFlag;    // Text3: "1" or empty
    // The ReadFault bits of each value, in the order of kEveryPriceRowField;
    // an empty value has none.
    std::array<std::uint8_t, 8> readFaults{};
};

// Every value of a row, for what treats them all alike.
inline constexpr std::string PriceRow::*kEveryPriceRowField[] = {
    &PriceRow::strItemCode, &PriceRow::strAmount,    &PriceRow::strOrderCode,           &PriceRow::strDescription,
    &PriceRow::strUnitCode, &PriceRow::strUnitPrice, &PriceRow::strCustomerDescription, &PriceRow::strReceivingUnitFlag,
};
// A value added to the row belongs in the list too.
static_assert(sizeof(PriceRow) ==
              std::size(kEveryPriceRowField) * sizeof(std::string) + sizeof(std::array<std::uint8_t, 8>));
static_assert(std::size(kEveryPriceRowField) == std::tuple_size_v<decltype(PriceRow::readFaults)>);

// The place of a value in kEveryPriceRowField, and so in readFaults.
constexpr std::size_t PriceRowFieldIndex(std::string PriceRow::*pField) {
    std::size_t i = 0;
    while (i + 1 < std::size(kEveryPriceRowField) && kEveryPriceRowField[i] != pField) ++i;
    return i;
}

// The values the XML price document takes of a row.
inline constexpr std::string PriceRow::*kPriceDocumentFields[] = {&PriceRow::strItemCode, &PriceRow::strOrderCode,
                                                                  &PriceRow::strReceivingUnitFlag,
                                                                  &PriceRow::strAmount};

}  // namespace tarvex
