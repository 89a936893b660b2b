#pragma once
// Where the report walk hands its rows: one writer per form of price file.

#include "rows/PriceRow.h"

namespace tarvex {

class PriceRowWriter {
public:
    virtual ~PriceRowWriter() = default;
    // Writes one row. A writer may empty the fields it consumed; the walk
    // goes on with the row as the writer left it.
    virtual void WriteRow(PriceRow& row) = 0;
};

}  // namespace tarvex
