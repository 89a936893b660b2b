#include "forms/XmlPriceRowWriter.h"

#include "forms/XmlPrinter.h"

#include <string_view>
#include <utility>

namespace tarvex {

XmlPriceRowWriter::XmlPriceRowWriter(AtomicFileWriter& file, std::string strEffectiveDate)
    : m_file(file), m_strEffectiveDate(std::move(strEffectiveDate)) {
    m_writer.CreateDocument("emsfile");
    m_group = m_writer.AddElement(m_writer.GetRoot(), "Group", "");
    m_writer.SetElementAttribute(m_group, "groupname", "Corrowvale Weekly Pricing");
}

void XmlPriceRowWriter::WriteRow(PriceRow& row) {
    pugi::xml_node item = m_writer.AddElement(m_group, "Item", "");
    m_writer.SetElementAttribute(item, "itemcode", row.strItemCode.c_str());
    row.strItemCode.clear();
    m_writer.SetElementAttribute(item, "recordtype", "C");
    pugi::xml_node costs = m_writer.AddElement(item, "Costs", "");
    pugi::xml_node cost = m_writer.AddElement(costs, "Cost", "");
    // On the Group: appended by the first row, set again by every later one.
    m_writer.SetElementAttribute(m_group, "supplier", "815");
    m_writer.SetElementAttribute(cost, "ordercode", row.strOrderCode.c_str());
    row.strOrderCode.clear();
    m_writer.SetElementAttribute(cost, "receivingunitsize", row.strReceivingUnitFlag.c_str());
    row.strReceivingUnitFlag.clear();
    m_writer.SetElementAttribute(cost, "amount", row.strAmount.c_str());
    row.strAmount.clear();
    m_writer.SetElementAttribute(cost, "startdate", m_strEffectiveDate.c_str());
    PrintItem(item);
}

// The document is printed whole with its one item, the same words a document
// of every item would give: the part before the item goes to the file with
// the first item, the item itself each time, the part after it at the end.
void XmlPriceRowWriter::PrintItem(pugi::xml_node item) {
    struct StringSink : XmlPrintSink {
        explicit StringSink(std::string& strTarget) : strText(strTarget) {}
        void Write(std::string_view strPiece) override { strText += strPiece; }
        std::string& strText;
    } sink(m_strPrinted);
    if (m_printed) {
        m_strPrinted.clear();
        m_printed = m_writer.Print(sink);
    }
    m_group.remove_child(item);
    if (!m_printed) return;
    const std::string_view strPrinted = m_strPrinted;
    constexpr std::string_view kTail = "    </Group>\r\n</emsfile>\r\n";
    const std::size_t nGroupLineEnd = strPrinted.find("\r\n", strPrinted.find("<Group"));
    if (strPrinted.size() < kTail.size() || strPrinted.substr(strPrinted.size() - kTail.size()) != kTail ||
        nGroupLineEnd == std::string_view::npos) {
        m_printed.status = XmlDocWriteStatus::DocumentIncomplete;
        return;
    }
    const std::size_t nItemStart = m_strTail.empty() ? 0 : nGroupLineEnd + 2;
    m_file.Write(strPrinted.substr(nItemStart, strPrinted.size() - kTail.size() - nItemStart));
    m_strTail = kTail;
}

XmlDocWriteResult XmlPriceRowWriter::EndDocument() {
    if (!m_printed) return m_printed;
    if (!m_strTail.empty()) {
        m_file.Write(m_strTail);
        return m_printed;
    }
    // No item: the document as it stands, printed straight into the file.
    struct FileSink : XmlPrintSink {
        explicit FileSink(AtomicFileWriter& target) : file(target) {}
        void Write(std::string_view strText) override { file.Write(strText); }
        AtomicFileWriter& file;
    } sink(m_file);
    return m_writer.Print(sink);
}

}  // namespace tarvex
