#pragma once
// The walk's writer for the dm01 and dd01 kinds: the XML price document,
// built in memory while the report is walked and printed into its file once
// the last row is in.
//
//   <emsfile>
//     <Group groupname="Corrowvale Weekly Pricing" supplier="815">
//       <Item itemcode=".." recordtype="C"><Costs><Cost ordercode=".."
//         receivingunitsize=".." amount=".." startdate="MM/DD/YYYY" /></Costs></Item>

#include "files/AtomicFileWriter.h"
#include "forms/PriceRow.h"
#include "forms/PriceRowWriter.h"
#include "forms/XmlDocWriter.h"

#include <pugixml.hpp>

#include <string>

namespace tarvex {

class XmlPriceRowWriter final : public PriceRowWriter {
public:
    // The document and its Group element, for rows that start on
    // strEffectiveDate ("MM/DD/YYYY", already held to the date rule). Nothing
    // reaches the file before EndDocument.
    XmlPriceRowWriter(AtomicFileWriter& file, std::string strEffectiveDate);

    // Adds one Item for the row, then empties the four row values it consumed
    // (item code, order code, receiving-unit flag, amount).
    void WriteRow(PriceRow& row) override;

    // Prints the document into the file. A failed write is remembered by the
    // file and reported when it is committed; a document that could not be
    // built or printed whole is a failed result, and the file is to be abandoned.
    XmlDocWriteResult EndDocument();

private:
    AtomicFileWriter& m_file;
    CXmlDocWriter m_writer;
    pugi::xml_node m_group;
    std::string m_strEffectiveDate;
};

}  // namespace tarvex
