#pragma once
// The report walk: from the root through six levels of FormattedAreaPair to
// every FormattedReportObjects element, where the values of each item are
// captured and handed, item by item, to the given row writer.

#include "report/ElementText.h"
#include "report/ReportReadResult.h"
#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"
#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <cstdint>

namespace tarvex {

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
