#pragma once
// The report walk: from the root through six levels of FormattedAreaPair to
// every FormattedReportObjects element, where the values of each item are
// captured and handed, item by item, to the given row writer.

#include "forms/PriceRow.h"
#include "forms/PriceRowWriter.h"
#include "report/ElementText.h"
#include "report/ReportDocument.h"

#include <pugixml.hpp>

#include <cstdint>
#include <filesystem>
#include <string>

namespace tarvex {

// Loads the report and hands its rows to pWriter; with no writer the rows are
// only counted. Adds one to *pnEntryCount (when given) for every row. A
// failed result means the walk could not begin and no row was written.
ReportReadResult ParseReportFile(const std::filesystem::path& reportPath, PriceRowWriter* pWriter,
                                 std::int32_t* pnEntryCount);

// The same walk over a document already loaded.
ReportReadResult ParseReportDocument(const ReportDocument& document, PriceRowWriter* pWriter,
                                     std::int32_t* pnEntryCount);

// The refusal of a root whose first child node is not an element.
ReportReadResult RootFirstChildFailure(FirstChildNode::Kind kind);

// The six levels of pairs from firstOfLevelOne (a child node of the root)
// and its following siblings, each sixth-level pair read as below. A walk of
// part of the report gives the rows of that part: the stream reader hands it
// batches whose open ancestors stand in for the pairs already read.
void WalkAreaPairs(pugi::xml_node firstOfLevelOne, TextEncoding encoding, PriceRowWriter* pWriter,
                   std::int32_t* pnEntryCount);

// From one sixth-level FormattedAreaPair down to its FormattedReportObjects.
// Always 0.
std::int32_t ParseDetailAreaPair(pugi::xml_node areaPair, TextEncoding encoding, PriceRowWriter* pWriter,
                                 std::int32_t* pnEntryCount);

// Reads the report objects from firstObject (the first child element of a
// FormattedReportObjects element, or none) and its following siblings. Always 0.
std::int32_t ParseReportObjects(pugi::xml_node firstObject, TextEncoding encoding, PriceRowWriter* pWriter,
                                std::int32_t* pnEntryCount);

}  // namespace tarvex
