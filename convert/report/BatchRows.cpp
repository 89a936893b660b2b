#include "report/BatchRows.h"

namespace tarvex {

void BatchRows::Begin(RowAfterWrite after) {
    m_nRows = 0;
    m_after = after;
}

void BatchRows::WriteRow(PriceRow& row) {
    if (m_nRows == m_rows.size()) m_rows.emplace_back();
    PriceRow& kept = m_rows[m_nRows];
    for (std::string PriceRow::*pField : kEveryPriceRowField) kept.*pField = row.*pField;
    kept.readFaults = row.readFaults;
    ++m_nRows;
    if (m_after == RowAfterWrite::DocumentValuesEmptied) {
        for (std::string PriceRow::*pField : kPriceDocumentFields) {
            (row.*pField).clear();
            row.readFaults[PriceRowFieldIndex(pField)] = 0;  // an empty value has none
        }
    }
}

void BatchRows::HandOn(PriceRowWriter* pWriter, std::int32_t* pnEntryCount) {
    for (std::size_t i = 0; i < m_nRows; ++i) {
        if (pWriter) pWriter->WriteRow(m_rows[i]);
        if (pnEntryCount) ++*pnEntryCount;
    }
    m_nRows = 0;
}

}  // namespace tarvex
