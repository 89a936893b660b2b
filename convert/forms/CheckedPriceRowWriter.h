#pragma once
// Stands between the report walk and the writer of the price file: each row
// is held to the row check (PriceRowCheck.h) before it is written, and, for
// the XML kinds, bytes that are not UTF-8 become U+FFFD in the texts the
// document takes (the reader has turned an 8-bit report's texts into UTF-8).
// The rows that break the check are kept for the run to report; every row is
// written all the same.

#include "forms/PriceRowCheck.h"
#include "forms/PriceRowErrors.h"
#include "rows/PriceFileKind.h"
#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"
#include "text/EightBitCharset.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvex {

class CheckedPriceRowWriter final : public PriceRowWriter {
public:
    // charset: the report's 8-bit set, none when the report is UTF-8; the
    // rows come decoded by DecodingFor with it.
    CheckedPriceRowWriter(PriceRowWriter& writer, PriceFileKind kind, std::optional<EightBitCharset> charset);

    // Checks the next row (rows are numbered from 1), then writes it.
    void WriteRow(PriceRow& row) override;
    RowAfterWrite LeavesRow() const override;

    // The first kErrorRowsInABox error rows, and how many there were in all.
    const std::vector<PriceRowError>& ErrorRows() const { return m_errorRows; }
    std::size_t ErrorRowCount() const { return m_nErrorRows; }

private:
    PriceRowWriter& m_writer;
    PriceFileKind m_kind;
    std::optional<EightBitCharset> m_charset;
    std::int32_t m_nRow = 0;
    std::vector<PriceRowError> m_errorRows;
    std::size_t m_nErrorRows = 0;
};

}  // namespace tarvex
