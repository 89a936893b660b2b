#include "forms/CheckedPriceRowWriter.h"

namespace tarvex {
namespace {

void ConvertToUtf8(std::string& strValue, const EightBitCharset& charset) {
    for (char ch : strValue) {
        if (static_cast<unsigned char>(ch) >= 0x80) {
            strValue = charset.ToUtf8(strValue);
            return;
        }
    }
}

}  // namespace

CheckedPriceRowWriter::CheckedPriceRowWriter(PriceRowWriter& writer, PriceFileKind kind,
                                             std::optional<EightBitCharset> charset)
    : m_writer(writer), m_kind(kind) {
    // The text and CSV files keep the report's bytes as they are.
    if (IsXmlKind(kind)) m_charset = std::move(charset);
}

void CheckedPriceRowWriter::WriteRow(PriceRow& row) {
    ++m_nRow;
    const EightBitCharset* pCharset = m_charset ? &*m_charset : nullptr;
    std::string strReason = CheckPriceRow(m_kind, row, pCharset);
    if (!strReason.empty() && ++m_nErrorRows <= kErrorRowsInABox)
        m_errorRows.push_back({m_nRow, ShownValue(row.strItemCode, pCharset, 64), std::move(strReason)});
    if (pCharset) {
        // The values the XML price document takes; its writer empties them after the row.
        ConvertToUtf8(row.strItemCode, *pCharset);
        ConvertToUtf8(row.strOrderCode, *pCharset);
        ConvertToUtf8(row.strReceivingUnitFlag, *pCharset);
        ConvertToUtf8(row.strAmount, *pCharset);
    }
    m_writer.WriteRow(row);
}

}  // namespace tarvex
