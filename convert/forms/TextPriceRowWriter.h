#pragma once
// The walk's writer for the text kinds: one line of the comma text or the
// quoted CSV file per row, written to the file at once.

#include "forms/TextPriceRow.h"
#include "forms/TextPriceStream.h"
#include "rows/PriceFileKind.h"
#include "rows/PriceRowWriter.h"

namespace tarvex {

class TextPriceRowWriter final : public PriceRowWriter {
public:
    TextPriceRowWriter(TextPriceStream& output, PriceFileKind kind) : m_output(output), m_kind(kind) {}
    void WriteRow(PriceRow& row) override { WriteTextPriceRow(m_output, m_kind, row, m_strLine); }
    RowAfterWrite LeavesRow() const override { return RowAfterWrite::Unchanged; }

private:
    TextPriceStream& m_output;
    PriceFileKind m_kind;
    std::string m_strLine;
};

}  // namespace tarvex
