#include "forms/TextPriceRow.h"

namespace tarvex {

std::string FormatTextPriceLine(PriceFileKind kind, const PriceRow& row) {
    std::string strLine;
    if (kind == PriceFileKind::KIND_A006) {
        // "%s,%s": item code, amount
        strLine.reserve(row.strItemCode.size() + row.strAmount.size() + 1);
        strLine += row.strItemCode;
        strLine += ',';
        strLine += row.strAmount;
        return strLine;
    }
    // "\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",=\"%s\",\"%s\"": the item code is written
    // as ="..." so that spreadsheets keep its leading zeros.
    const std::string* const kFields[] = {&row.strOrderCode,          &row.strDescription,
                                          &row.strUnitCode,           &row.strAmount,
                                          &row.strUnitPrice,          &row.strItemCode,
                                          &row.strCustomerDescription};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (i > 0) strLine += ',';
        if (i == 5) strLine += '=';
        strLine += '"';
        strLine += *kFields[i];
        strLine += '"';
    }
    return strLine;
}

void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row) {
    output.Write(FormatTextPriceLine(kind, row));
    output.Write("\n");
}

}  // namespace tarvex
