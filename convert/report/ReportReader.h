#pragma once
// The report walk: from the root through six levels of FormattedAreaPair to
// every FormattedReportObjects element, where the values of each item are
// captured and handed, item by item, to the given row writer.

#include "report/ElementText.h"
#include "report/ReportDocument.h"
#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"
#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <cstdint>

namespace tarvex {

// Whether the walk can begin: the document has a root element whose first
// child node is an element. A failed result says why; the run checks it
// before it asks for anything.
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

// The refusal of a root whose first child node is not an element.
ReportReadResult RootFirstChildFailure(FirstChildNode::Kind kind);

// The six levels of pairs from firstOfLevelOne (a child node of the root)
// and its following siblings, down to the report objects of each sixth-level
// pair, whose values give the rows. A walk of
// part of the report gives the rows of that part: the stream reader hands it
// batches whose open ancestors stand in for the pairs already read.
void WalkAreaPairs(pugi::xml_node firstOfLevelOne, const TextDecoding& decoding, PriceRowWriter* pWriter,
                   std::int32_t* pnEntryCount);

}  // namespace tarvex
