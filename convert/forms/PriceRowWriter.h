#pragma once
// Where the report walk hands its rows: one writer per form of price file.

#include "forms/PriceRow.h"
#include "forms/TextPriceRow.h"
#include "forms/TextPriceStream.h"
#include "run/PriceFileKind.h"

namespace tarvex {

class PriceRowWriter {
public:
    virtual ~PriceRowWriter() = default;
    // Writes one row. A writer may empty the fields it consumed; the walk
    // goes on with the row as the writer left it.
    virtual void WriteRow(PriceRow& row) = 0;
};

// One line of the comma text or the quoted CSV file per row.
class TextPriceRowWriter final : public PriceRowWriter {
public:
    TextPriceRowWriter(TextPriceStream& output, PriceFileKind kind) : m_output(output), m_kind(kind) {}
    void WriteRow(PriceRow& row) override { WriteTextPriceRow(m_output, m_kind, row); }

private:
    TextPriceStream& m_output;
    PriceFileKind m_kind;
};

}  // namespace tarvex
