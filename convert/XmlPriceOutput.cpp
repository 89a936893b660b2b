/*
 * Keeps one price document in global state from BeginXmlPriceDocument until it is saved or
 * discarded. Begin makes the Group element and settles the effective date, WriteXmlPriceRow adds
 * an Item under that Group for each row, and EndXmlPriceDocument saves the result. Once the writer
 * is released, further rows are ignored.
 */
#include "XmlPriceOutput.h"

#include "ConversionState.h"
#include "XmlDocWriter.h"

namespace tarvex {

const MessageText* BeginXmlPriceDocument(IConversionPlatform& platform, FileSystem& fileSystem) {
    g_pWriter = std::make_unique<CXmlDocWriter>(fileSystem);
    g_pWriter->CreateDocument("emsfile");
    g_pGroupElement = g_pWriter->AddElement(g_pWriter->GetRoot(), "Group", "");
    g_pWriter->SetElementAttribute(g_pGroupElement, "groupname", "Corrowvale Weekly Pricing");

    // The earlier confirmed date stays unless this one is accepted.
    const std::optional<CalendarDate> date = platform.AskEffectiveDate();
    if (!date) {
        DiscardXmlPriceDocument();
        return &messages::kEffectiveDateMissing;
    }
    // A front end's dialog applies the rule too, but a price file never
    // carries a day the rule refuses.
    EffectiveDateCheck check = CheckEffectiveDate(*date);
    if (!check.Accepted()) {
        DiscardXmlPriceDocument();
        return check.pRefusal;
    }
    g_strEffectiveDate = std::move(check.strDate);
    return nullptr;
}

void WriteXmlPriceRow(PriceRow& row) {
    if (!g_pWriter) return;
    CXmlDocWriter& writer = *g_pWriter;
    pugi::xml_node item = writer.AddElement(g_pGroupElement, "Item", "");
    writer.SetElementAttribute(item, "itemcode", row.strItemCode.c_str());
    // The walk reuses the row, so a value missing from the next entry gives an empty attribute
    // instead of repeating this one.
    row.strItemCode.clear();
    writer.SetElementAttribute(item, "recordtype", "C");
    pugi::xml_node costs = writer.AddElement(item, "Costs", "");
    pugi::xml_node cost = writer.AddElement(costs, "Cost", "");
    // On the Group: appended by the first row, set again by every later one.
    writer.SetElementAttribute(g_pGroupElement, "supplier", "815");
    writer.SetElementAttribute(cost, "ordercode", row.strOrderCode.c_str());
    row.strOrderCode.clear();
    // Holds 1 when a Text3 value was met since the last row, otherwise it is empty.
    writer.SetElementAttribute(cost, "receivingunitsize", row.strReceivingUnitFlag.c_str());
    row.strReceivingUnitFlag.clear();
    writer.SetElementAttribute(cost, "amount", row.strAmount.c_str());
    row.strAmount.clear();
    writer.SetElementAttribute(cost, "startdate", g_strEffectiveDate.c_str());
}

std::int32_t EndXmlPriceDocument(const std::filesystem::path& outputPath, std::string& strError,
                                 FileWriteResult* pFileResult) {
    if (!g_pWriter) {
        strError = "no price document was begun";
        return CXmlDocWriter::XML_NOT_WRITTEN;
    }
    const std::int32_t nCode = g_pWriter->SaveAs(outputPath);
    // The error text and file result are copied out before the discard below destroys the writer
    // that holds them.
    strError = g_pWriter->LastErrorText();
    if (pFileResult) *pFileResult = g_pWriter->LastFileResult();
    // Released even when saving failed, so a second call finds no document to save.
    DiscardXmlPriceDocument();
    return nCode;
}

void DiscardXmlPriceDocument() {
    // This handle points into the writer's document, so it is cleared along with it. With nothing
    // begun the call changes nothing, so it may follow EndXmlPriceDocument.
    g_pGroupElement = pugi::xml_node();
    g_pWriter.reset();
}

}  // namespace tarvex
