/*
 * Turns one price row into one line of text and sends it to the text stream. The formatting is
 * done in AppendTextPriceLine; the other functions supply it with a string and, when writing, add
 * the line feed that the stream turns into CR LF.
 */
#include "forms/TextPriceRow.h"

namespace tarvex {

std::string FormatTextPriceLine(PriceFileKind kind, const PriceRow& row) {
    std::string strLine;
    AppendTextPriceLine(kind, row, strLine);
    return strLine;
}

void AppendTextPriceLine(PriceFileKind kind, const PriceRow& row, std::string& strLine) {
    // KIND_A006 gets the bare two-value line, and other kinds fall through to the seven quoted
    // values. Item code 00123 with amount 4.50 gives 00123,4.50.
    if (kind == PriceFileKind::KIND_A006) {
        // "%s,%s": item code, amount
        strLine.reserve(strLine.size() + row.strItemCode.size() + row.strAmount.size() + 2);
        strLine += row.strItemCode;
        strLine += ',';
        strLine += row.strAmount;
        return;
    }
    // "\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",=\"%s\",\"%s\"": the item code is written
    // as ="..." so that spreadsheets keep its leading zeros.
    const std::string* const kFields[] = {&row.strOrderCode,          &row.strDescription,
                                          &row.strUnitCode,           &row.strAmount,
                                          &row.strUnitPrice,          &row.strItemCode,
                                          &row.strCustomerDescription};
    std::size_t nSize = std::size(kFields) * 3;  // quotes, commas, the "=" and a line end
    for (const std::string* pField : kFields) nSize += pField->size();
    strLine.reserve(strLine.size() + nSize);
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        if (i > 0) strLine += ',';
        // Index 5 is strItemCode in kFields, so reordering that table means changing this number
        // too.
        if (i == 5) strLine += '=';
        strLine += '"';
        strLine += *kFields[i];
        strLine += '"';
    }
}

void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row) {
    std::string strLine;
    WriteTextPriceRow(output, kind, row, strLine);
}

void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row, std::string& strLine) {
    // AppendTextPriceLine only adds, so a reused string must be emptied first or earlier rows
    // would be written again.
    strLine.clear();
    AppendTextPriceLine(kind, row, strLine);
    strLine += '\n';
    output.Write(strLine);
}

}  // namespace tarvex
