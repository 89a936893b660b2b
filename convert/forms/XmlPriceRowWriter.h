#pragma once
// The walk's writer for the dm01 and dd01 kinds: the XML price document,
// printed into its file item by item: the first with the document around
// it, built and then dropped from it, the others printed from their values,
// so that a document of any size takes little memory.
//
//   <emsfile>
//     <Group groupname="Corrowvale Weekly Pricing" supplier="815">
//       <Item itemcode=".." recordtype="C"><Costs><Cost ordercode=".."
//         receivingunitsize=".." amount=".." startdate="MM/DD/YYYY" /></Costs></Item>

#include "files/AtomicFileWriter.h"
#include "forms/XmlDocWriter.h"
#include "forms/XmlPrinter.h"
#include "rows/PriceRow.h"
#include "rows/PriceRowWriter.h"

#include <pugixml.hpp>

#include <array>
#include <string>

namespace tarvex {

class XmlPriceRowWriter final : public PriceRowWriter {
public:
    // The document and its Group element, for rows that start on
    // strEffectiveDate ("MM/DD/YYYY", already held to the date rule).
    XmlPriceRowWriter(AtomicFileWriter& file, std::string strEffectiveDate);

    // Adds one Item for the row, then empties the four row values it consumed
    // (item code, order code, receiving-unit flag, amount).
    void WriteRow(PriceRow& row) override;
    RowAfterWrite LeavesRow() const override { return RowAfterWrite::DocumentValuesEmptied; }

    // Prints the rest of the document into the file. A failed write is
    // remembered by the file and reported when it is committed; a document
    // that could not be built or printed whole is a failed result, and the
    // file is to be abandoned.
    XmlDocWriteResult EndDocument();

private:
    static constexpr std::size_t kItemDepth = 2;  // emsfile > Group > Item

    void AddAndPrintItem(const PriceRow& row);
    void PrintDocumentAround(pugi::xml_node item);
    void PrintItem(const PriceRow& row);
    void CutItemLines();

    CXmlDocWriter m_writer;
    pugi::xml_node m_group;
    std::string m_strEffectiveDate;
    // The items go through one buffer to the file; the document around them
    // is printed once, with the first.
    struct FileSink : XmlPrintSink {
        explicit FileSink(AtomicFileWriter& target) : file(target) {}
        // A failure stays with the file until Commit.
        void Write(std::string_view strText) override { static_cast<void>(file.Write(strText)); }
        AtomicFileWriter& file;
    } m_sink;
    XmlElementPrinter m_items;
    std::array<std::string, 5> m_itemPieces;  // an item's text around its four values; empty until the second
    std::string m_strTail;                    // what follows the items; empty until the first is printed
    XmlDocWriteResult m_printed;
};

}  // namespace tarvex
