#pragma once
// The report walk over a whole loaded document, as the reference reader
// gives it: the start's check, then every row of the report.

#include "reference/ReportDocument.h"
#include "report/ReportReadResult.h"
#include "rows/PriceRowWriter.h"
#include "text/TextDecoding.h"

#include <cstdint>

namespace tarvex {

// Whether the walk can begin: the document has a root element whose first
// child node is an element. A failed result says why.
ReportReadResult CheckReportStart(const ReportDocument& document);

// Walks the document and hands its rows to pWriter; with no writer the rows
// are only counted. Adds one to *pnEntryCount (when given) for every row. A
// failed result is the start's check: the walk did not begin and no row was written.
// Its values are in the report's own character set.
ReportReadResult ParseReportDocument(const ReportDocument& document, PriceRowWriter* pWriter,
                                     std::int32_t* pnEntryCount);

// The same, with the values decoded as decoding says (see TextDecoding.h).
ReportReadResult ParseReportDocument(const ReportDocument& document, const TextDecoding& decoding,
                                     PriceRowWriter* pWriter, std::int32_t* pnEntryCount);

}  // namespace tarvex
