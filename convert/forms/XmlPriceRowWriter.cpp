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
}

XmlDocWriteResult XmlPriceRowWriter::EndDocument() {
    // Printed straight into the file, a buffer at a time.
    struct FileSink : XmlPrintSink {
        explicit FileSink(AtomicFileWriter& target) : file(target) {}
        void Write(std::string_view strText) override { file.Write(strText); }
        AtomicFileWriter& file;
    } sink(m_file);
    return m_writer.Print(sink);
}

}  // namespace tarvex
