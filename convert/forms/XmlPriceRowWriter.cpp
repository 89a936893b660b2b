#include "forms/XmlPriceRowWriter.h"

#include "forms/XmlPrinter.h"

#include <iterator>
#include <new>
#include <string_view>
#include <utility>

namespace tarvex {

XmlPriceRowWriter::XmlPriceRowWriter(AtomicFileWriter& file, std::string strEffectiveDate)
    : m_strEffectiveDate(std::move(strEffectiveDate)), m_sink(file), m_items(m_sink) {
    m_writer.CreateDocument("emsfile");
    m_group = m_writer.AddElement(m_writer.GetRoot(), "Group", "");
    m_writer.SetElementAttribute(m_group, "groupname", "Corrowvale Weekly Pricing");
}

void XmlPriceRowWriter::WriteRow(PriceRow& row) {
    if (m_strTail.empty()) {
        AddAndPrintItem(row);
    } else if (m_printed) {
        PrintItem(row);
    }
    for (std::string PriceRow::*pField : kPriceDocumentFields) (row.*pField).clear();
}

void XmlPriceRowWriter::AddAndPrintItem(const PriceRow& row) {
    pugi::xml_node item = m_writer.AddElement(m_group, "Item", "");
    m_writer.SetElementAttribute(item, "itemcode", row.strItemCode.c_str());
    m_writer.SetElementAttribute(item, "recordtype", "C");
    pugi::xml_node costs = m_writer.AddElement(item, "Costs", "");
    pugi::xml_node cost = m_writer.AddElement(costs, "Cost", "");
    // This goes on the Group, so a document without rows has no supplier. It must be set before
    // the Group's start tag is printed below.
    m_writer.SetElementAttribute(m_group, "supplier", "815");
    m_writer.SetElementAttribute(cost, "ordercode", row.strOrderCode.c_str());
    m_writer.SetElementAttribute(cost, "receivingunitsize", row.strReceivingUnitFlag.c_str());
    m_writer.SetElementAttribute(cost, "amount", row.strAmount.c_str());
    m_writer.SetElementAttribute(cost, "startdate", m_strEffectiveDate.c_str());
    PrintDocumentAround(item);
}

namespace {

// The lines the document printer gives the Item that AddAndPrintItem builds.
void PrintItemLines(XmlElementPrinter& printer, std::size_t nDepth, const char* const (&values)[4],
                    const char* pszEffectiveDate) {
    printer.PrintStartTag(nDepth, "Item", {{"itemcode", values[0]}, {"recordtype", "C"}});
    printer.PrintStartTag(nDepth + 1, "Costs", {});
    printer.PrintStartTag(nDepth + 2, "Cost",
                          {{"ordercode", values[1]},
                           {"receivingunitsize", values[2]},
                           {"amount", values[3]},
                           {"startdate", pszEffectiveDate}},
                          true);
    printer.PrintEndTag(nDepth + 1, "Costs");
    printer.PrintEndTag(nDepth, "Item");
}

// The values of a row in the order PrintItemLines takes them.
constexpr std::string PriceRow::*kItemValues[] = {&PriceRow::strItemCode, &PriceRow::strOrderCode,
                                                  &PriceRow::strReceivingUnitFlag, &PriceRow::strAmount};

}  // namespace

// The item's lines printed once with a mark for each value, cut at the marks:
// every item is then its values between the same pieces.
void XmlPriceRowWriter::CutItemLines() {
    struct StringSink : XmlPrintSink {
        void Write(std::string_view strPiece) override { strText += strPiece; }
        std::string strText;
    } printed;
    XmlElementPrinter printer(printed);
    PrintItemLines(printer, kItemDepth, {"#0#", "#1#", "#2#", "#3#"}, m_strEffectiveDate.c_str());
    printer.Flush();
    std::string_view strRest = printed.strText;
    for (std::size_t i = 0; i < std::size(kItemValues); ++i) {
        const std::string strMark = "\"#" + std::to_string(i) + "#\"";
        const std::size_t nMark = strRest.find(strMark);
        m_itemPieces[i] = strRest.substr(0, nMark);
        strRest.remove_prefix(nMark + strMark.size());
    }
    m_itemPieces[std::size(kItemValues)] = strRest;
}

// Every item after the first, printed as the document printer prints the
// one AddAndPrintItem builds, without building it.
void XmlPriceRowWriter::PrintItem(const PriceRow& row) {
    try {
        if (m_itemPieces.back().empty()) CutItemLines();
        for (std::size_t i = 0; i < std::size(kItemValues); ++i) {
            m_items.Write(m_itemPieces[i]);
            m_items.PrintAttributeValue(row.*kItemValues[i]);
        }
        m_items.Write(m_itemPieces.back());
    } catch (const std::bad_alloc&) {
        m_printed.status = XmlDocWriteStatus::OutOfMemory;
    }
}

// The first item is printed with the document around it, the part before
// it going to the file at once and the part after it at the end. The item is
// then dropped from the document.
void XmlPriceRowWriter::PrintDocumentAround(pugi::xml_node item) {
    // This must equal the printer's own ending byte for byte. It is 26 bytes long, so a document
    // of 400 bytes is split into a head of 374 and this tail.
    constexpr std::string_view kTail = "    </Group>\r\n</emsfile>\r\n";
    if (m_printed && m_writer.Incomplete()) m_printed.status = XmlDocWriteStatus::DocumentIncomplete;
    if (m_printed) {
        struct StringSink : XmlPrintSink {
            void Write(std::string_view strPiece) override { strText += strPiece; }
            std::string strText;
        } whole;
        m_printed = m_writer.Print(whole);
        const std::string_view strWhole = whole.strText;
        if (m_printed && (strWhole.size() < kTail.size() || strWhole.substr(strWhole.size() - kTail.size()) != kTail))
            m_printed.status = XmlDocWriteStatus::DocumentIncomplete;
        if (m_printed) {
            // The head ends with the line end after the first Item, so the next item starts on a
            // line of its own.
            m_items.Write(strWhole.substr(0, strWhole.size() - kTail.size()));
            m_strTail = kTail;
        }
    }
    // This also runs after a failure, so the tree never gathers items.
    m_group.remove_child(item);
}

XmlDocWriteResult XmlPriceRowWriter::EndDocument() {
    if (!m_printed) return m_printed;
    if (!m_strTail.empty()) {
        m_items.Write(m_strTail);
        m_items.Flush();
        return m_printed;
    }
    // No item: the document as it stands.
    return m_writer.Print(m_sink);
}

}  // namespace tarvex
