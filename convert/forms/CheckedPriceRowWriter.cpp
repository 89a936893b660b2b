#include "forms/CheckedPriceRowWriter.h"

#include "text/ShownValue.h"
#include "text/Utf8.h"

namespace tarvex {

CheckedPriceRowWriter::CheckedPriceRowWriter(PriceRowWriter& writer, PriceFileKind kind,
                                             std::optional<EightBitCharset> charset)
    : m_writer(writer), m_kind(kind), m_charset(std::move(charset)) {}

void CheckedPriceRowWriter::WriteRow(PriceRow& row) {
    ++m_nRow;
    const EightBitCharset* pCharset = m_charset ? &*m_charset : nullptr;
    const bool bXml = IsXmlKind(m_kind);
    std::string strReason = CheckPriceRow(m_kind, row, pCharset);
    if (!strReason.empty() && ++m_nErrorRows <= kErrorRowsInABox)
        m_errorRows.push_back(
            {m_nRow, ShownValue(row.strItemCode, bXml ? nullptr : pCharset, 64), std::move(strReason)});
    if (bXml) {
        // The document has no encoding declaration, so it must be UTF-8
        // throughout; the row is an error row already. Its writer empties
        // these values after the row.
        ReplaceInvalidUtf8(row.strItemCode);
        ReplaceInvalidUtf8(row.strOrderCode);
        ReplaceInvalidUtf8(row.strReceivingUnitFlag);
        ReplaceInvalidUtf8(row.strAmount);
    }
    m_writer.WriteRow(row);
}

}  // namespace tarvex
