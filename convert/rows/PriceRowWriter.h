#pragma once
// Where the report walk hands its rows: one writer per form of price file.

#include "rows/PriceRow.h"

namespace tarvex {

// What a writer leaves of the row it was handed.
enum class RowAfterWrite {
    Unknown,                // it may change the row in any way
    Unchanged,              // it leaves the row as it was
    DocumentValuesEmptied,  // it empties kPriceDocumentFields and changes nothing else
};

class PriceRowWriter {
public:
    virtual ~PriceRowWriter() = default;
    // Writes one row. A writer may empty the fields it consumed; the walk
    // goes on with the row as the writer left it.
    virtual void WriteRow(PriceRow& row) = 0;
    // Said by a writer whose rows may be made ahead of it (on another
    // thread), the walk going on as the writer would have left the row.
    virtual RowAfterWrite LeavesRow() const { return RowAfterWrite::Unknown; }
};

}  // namespace tarvex
