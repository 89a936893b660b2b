#pragma once
// The rows of an XML kind, held from the report's reading until the
// effective date is known: only the four values the price document takes,
// in memory while they are few and then in an unnamed temporary file, so
// that a report of any size is read once and the date is still asked only
// after the report has checked out.

#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"

#include <cstdio>
#include <functional>
#include <string>

namespace tarvex {

class XmlRowSpool final : public PriceRowWriter {
public:
    XmlRowSpool() = default;
    ~XmlRowSpool() override;
    XmlRowSpool(const XmlRowSpool&) = delete;
    XmlRowSpool& operator=(const XmlRowSpool&) = delete;

    // Keeps the row's item code, order code, receiving-unit flag and amount,
    // then empties them, as the price document's writer does.
    void WriteRow(PriceRow& row) override;
    RowAfterWrite LeavesRow() const override { return RowAfterWrite::DocumentValuesEmptied; }

    // Hands every row kept, in order, to writeRow (the other fields empty).
    // False when the temporary file failed; strError says why.
    [[nodiscard]] bool Replay(const std::function<void(PriceRow&)>& writeRow, std::string& strError);

private:
    // Moves the rows held in memory to the file; a failure is kept for Replay.
    void Spill();

    std::string m_strBytes;        // rows not yet in the file
    std::FILE* m_pFile = nullptr;  // once the rows outgrow memory
    bool m_bFailed = false;
};

}  // namespace tarvex
