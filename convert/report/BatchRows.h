#pragma once
// The rows of one batch, made by the walk where the batch was parsed and
// kept until the reading thread hands them on, in the batches' order, to the
// run's writer. The walk goes on after each row as that writer would have
// left it.

#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarvex {

class BatchRows final : public PriceRowWriter {
public:
    // Empties the rows kept (their storage is reused); the rows to come are
    // left as a writer that says after leaves them (Unchanged or
    // DocumentValuesEmptied).
    void Begin(RowAfterWrite after);

    // Keeps a copy of the row.
    void WriteRow(PriceRow& row) override;
    RowAfterWrite LeavesRow() const override { return m_after; }

    // Hands every row kept, in order, to pWriter (none: only counted),
    // adding one to *pnEntryCount (when given) for each.
    void HandOn(PriceRowWriter* pWriter, std::int32_t* pnEntryCount);

private:
    std::vector<PriceRow> m_rows;
    std::size_t m_nRows = 0;
    RowAfterWrite m_after = RowAfterWrite::Unchanged;
};

}  // namespace tarvex
