#include "forms/TextPriceRow.h"

#include <cstring>
#include <initializer_list>
#include <string_view>

namespace tarvex {

namespace {

// Appends the pieces with one growth of the line.
void AppendPieces(std::string& strLine, std::initializer_list<std::string_view> pieces) {
    std::size_t nSize = strLine.size();
    for (std::string_view strPiece : pieces) nSize += strPiece.size();
    const std::size_t nAt = strLine.size();
    strLine.resize(nSize);
    char* p = strLine.data() + nAt;
    for (std::string_view strPiece : pieces) {
        std::memcpy(p, strPiece.data(), strPiece.size());
        p += strPiece.size();
    }
}

}  // namespace

std::string FormatTextPriceLine(PriceFileKind kind, const PriceRow& row) {
    std::string strLine;
    AppendTextPriceLine(kind, row, strLine);
    return strLine;
}

void AppendTextPriceLine(PriceFileKind kind, const PriceRow& row, std::string& strLine) {
    if (kind == PriceFileKind::KIND_A006) {
        // "%s,%s": item code, amount
        AppendPieces(strLine, {row.strItemCode, ",", row.strAmount});
        return;
    }
    // "\"%s\",\"%s\",\"%s\",\"%s\",\"%s\",=\"%s\",\"%s\"": the item code is written
    // as ="..." so that spreadsheets keep its leading zeros.
    AppendPieces(strLine,
                 {"\"", row.strOrderCode, "\",\"", row.strDescription, "\",\"", row.strUnitCode, "\",\"", row.strAmount,
                  "\",\"", row.strUnitPrice, "\",=\"", row.strItemCode, "\",\"", row.strCustomerDescription, "\""});
}

void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row) {
    std::string strLine;
    WriteTextPriceRow(output, kind, row, strLine);
}

void WriteTextPriceRow(TextPriceStream& output, PriceFileKind kind, const PriceRow& row, std::string& strLine) {
    strLine.clear();
    AppendTextPriceLine(kind, row, strLine);
    output.WriteLine(strLine);
}

}  // namespace tarvex
