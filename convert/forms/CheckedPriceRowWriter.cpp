#include "forms/CheckedPriceRowWriter.h"

#include "text/ShownValue.h"
#include "text/Utf8.h"

namespace tarvex {
namespace {

bool HoldsInvalidUtf8(const PriceRow& row) {
    for (std::string PriceRow::*pField : kEveryPriceRowField) {
        const std::string& strValue = row.*pField;
        std::size_t nPos = 0;
        while (nPos < strValue.size() && static_cast<unsigned char>(strValue[nPos]) < 0x80) ++nPos;  // mostly ASCII
        while (nPos < strValue.size())
            if (DecodeUtf8(strValue, nPos) == kInvalidUtf8) return true;
    }
    return false;
}

}  // namespace

CheckedPriceRowWriter::CheckedPriceRowWriter(PriceRowWriter& writer, PriceFileKind kind,
                                             std::optional<EightBitCharset> charset)
    : m_writer(writer), m_kind(kind), m_charset(std::move(charset)) {}

void CheckedPriceRowWriter::WriteRow(PriceRow& row) {
    ++m_nRow;
    const EightBitCharset* pCharset = m_charset ? &*m_charset : nullptr;
    const bool bXml = IsXmlKind(m_kind);
    std::string strReason = CheckPriceRow(m_kind, row, pCharset);
    const bool bError = !strReason.empty();
    if (bError && ++m_nErrorRows <= kErrorRowsInABox)
        m_errorRows.push_back(
            {m_nRow, ShownValue(row.strItemCode, bXml ? nullptr : pCharset, 64), std::move(strReason)});
    // Values in UTF-8 stay UTF-8 throughout the file (the document has no
    // encoding declaration, so it must be): a byte that is not, which made the
    // row an error row, becomes U+FFFD.
    if (bError && !bXml && !pCharset && HoldsInvalidUtf8(row)) {
        // The text forms leave the row as it is for the next item of the
        // section, which is held to the check with the bytes as read.
        PriceRow written = row;
        for (std::string PriceRow::*pField : kEveryPriceRowField) ReplaceInvalidUtf8(written.*pField);
        m_writer.WriteRow(written);
        return;
    }
    if (bError && bXml) {
        // The writer empties these values after the row.
        ReplaceInvalidUtf8(row.strItemCode);
        ReplaceInvalidUtf8(row.strOrderCode);
        ReplaceInvalidUtf8(row.strReceivingUnitFlag);
        ReplaceInvalidUtf8(row.strAmount);
    }
    m_writer.WriteRow(row);
    // A value the writer emptied (the XML form takes four) has nothing left to tell.
    if (bXml)
        for (std::size_t i = 0; i < std::size(kEveryPriceRowField); ++i)
            if ((row.*kEveryPriceRowField[i]).empty()) row.readFaults[i] = 0;
}

RowAfterWrite CheckedPriceRowWriter::LeavesRow() const {
    // The XML kinds' values the document takes are mended here, which only
    // a writer that then empties them leaves unseen.
    const RowAfterWrite after = m_writer.LeavesRow();
    if (IsXmlKind(m_kind) && after != RowAfterWrite::DocumentValuesEmptied) return RowAfterWrite::Unknown;
    return after;
}

}  // namespace tarvex
