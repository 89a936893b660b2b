/*
 * Walks a loaded report and turns its named values into price rows. ParseReportDocument descends
 * through nested area pairs and hands each innermost one to ParseDetailAreaPair, which goes down
 * to the groups of report objects. ParseReportObjects fills a PriceRow from such a group and
 * passes it on each time an item code value arrives. g_nKind chooses between the text and XML
 * writers, so it must be set before the walk. The entry count is only added to, so the caller must
 * give it a starting value.
 */
#include "ReportReader.h"

#include "ConversionState.h"
#include "ElementText.h"
#include "TextPriceRow.h"
#include "XmlPriceOutput.h"

#include <cstring>

namespace tarvex {
namespace {

constexpr const char* kAreaPair = "FormattedAreaPair";
constexpr int kAreaPairLevels = 6;

bool IsNamed(pugi::xml_node node, const char* pszName) {
    // The type is tested first because a processing instruction also has a name and could
    // otherwise pass for an element.
    return node.type() == pugi::node_element && std::strcmp(node.name(), pszName) == 0;
}

// node itself if it is an element of that name, else its next such sibling.
pugi::xml_node SelfOrNextNamed(pugi::xml_node node, const char* pszName) {
    while (node && !IsNamed(node, pszName)) node = node.next_sibling();
    return node;
}

pugi::xml_node NextNamed(pugi::xml_node node, const char* pszName) {
    return SelfOrNextNamed(node.next_sibling(), pszName);
}

pugi::xml_node FirstChildNamed(pugi::xml_node parent, const char* pszName) {
    return SelfOrNextNamed(parent.first_child(), pszName);
}

pugi::xml_node FirstChildElement(pugi::xml_node parent) {
    pugi::xml_node child = parent.first_child();
    while (child && child.type() != pugi::node_element) child = child.next_sibling();
    return child;
}

// Where the value of each named report object goes in the row.
std::string* FieldForObject(const std::string& strObjectName, PriceRow& row) {
    // Pairs an object name with a pointer to a PriceRow member; a name not listed here yields null
    // and its value is ignored.
    static const struct {
        const char* pszObjectName;
        std::string PriceRow::*pField;
    } kObjectFields[] = {
        {"cusprdnum1", &PriceRow::strItemCode},
        {"num11", &PriceRow::strAmount},
        {"prdnum1", &PriceRow::strOrderCode},
        {"prddsc1", &PriceRow::strDescription},
        {"umcod1", &PriceRow::strUnitCode},
        {"prcbyum1", &PriceRow::strUnitPrice},
        {"CusDescUpper1", &PriceRow::strCustomerDescription},
    };
    for (const auto& entry : kObjectFields)
        if (strObjectName == entry.pszObjectName) return &(row.*entry.pField);
    return nullptr;
}

// A kind that is neither text nor XML writes nothing, yet the caller still counts the row.
void HandRowToWriter(TextPriceStream* pOutput, PriceRow& row) {
    const PriceFileKind nKind = g_nKind;
    if (IsTextKind(nKind)) {
        if (pOutput) WriteTextPriceRow(*pOutput, nKind, row);
    } else if (IsXmlKind(nKind)) {
        WriteXmlPriceRow(row);
    }
}

}  // namespace

ReportReadResult ParseReportFile(const std::string& strReportPath, TextPriceStream* pOutput,
                                 std::int32_t* pnEntryCount) {
    // The walk uses node handles into this document, so it has to live until ParseReportDocument
    // returns.
    ReportDocument document;
    const ReportReadResult loaded = document.Load(strReportPath);
    if (!loaded) return loaded;
    return ParseReportDocument(document, pOutput, pnEntryCount);
}

ReportReadResult ParseReportDocument(const ReportDocument& document, TextPriceStream* pOutput,
                                     std::int32_t* pnEntryCount) {
    const pugi::xml_node root = document.Root();
    if (!root) return MakeReportReadFailure(ReportReadStatus::NoRootElement, "it holds no root element");
    const TextEncoding encoding = document.Encoding();
    const FirstChildNode first = FindFirstChildNode(root, encoding);
    if (first.kind != FirstChildNode::Kind::Element)
        return MakeReportReadFailure(ReportReadStatus::RootStartsWithNonElement,
                                     first.kind == FirstChildNode::Kind::None
                                         ? "its root element is empty"
                                         : "its root element does not begin with an element");

    // Depth-first over the six levels of pairs with one cursor per level, so
    // that no nesting in the input can exhaust the stack.
    pugi::xml_node cursor[kAreaPairLevels];
    int nLevel = 0;
    cursor[0] = SelfOrNextNamed(first.element, kAreaPair);
    while (nLevel >= 0) {
        // This level has run out: go back up and move the parent on to its next pair. Stepping up
        // from level 0 gives -1, which ends the loop.
        if (!cursor[nLevel]) {
            if (--nLevel >= 0) cursor[nLevel] = NextNamed(cursor[nLevel], kAreaPair);
            continue;
        }
        // Level 5 is the sixth and last. Pairs nested less deeply never get here and so give no
        // rows.
        if (nLevel == kAreaPairLevels - 1) {
            ParseDetailAreaPair(cursor[nLevel], encoding, pOutput, pnEntryCount);
            cursor[nLevel] = NextNamed(cursor[nLevel], kAreaPair);
            continue;
        }
        // Null when the pair has no child pair; the next turn of the loop then steps back up.
        cursor[nLevel + 1] = FirstChildNamed(cursor[nLevel], kAreaPair);
        ++nLevel;
    }
    return {};
}

std::int32_t ParseDetailAreaPair(pugi::xml_node areaPair, TextEncoding encoding, TextPriceStream* pOutput,
                                 std::int32_t* pnEntryCount) {
    std::int32_t nResult = 0;
    for (auto area = FirstChildNamed(areaPair, "FormattedArea"); area; area = NextNamed(area, "FormattedArea"))
        for (auto sections = FirstChildNamed(area, "FormattedSections"); sections;
             sections = NextNamed(sections, "FormattedSections"))
            for (auto section = FirstChildNamed(sections, "FormattedSection"); section;
                 section = NextNamed(section, "FormattedSection"))
                for (auto objects = FirstChildNamed(section, "FormattedReportObjects"); objects;
                     objects = NextNamed(objects, "FormattedReportObjects"))
                    nResult = ParseReportObjects(FirstChildElement(objects), encoding, pOutput, pnEntryCount);
    // Zero in all cases, since ParseReportObjects returns nothing else; progress shows only in
    // pnEntryCount.
    return nResult;
}

std::int32_t ParseReportObjects(pugi::xml_node firstObject, TextEncoding encoding, TextPriceStream* pOutput,
                                std::int32_t* pnEntryCount) {
    // Both carry over from one report object to the next within this element.
    PriceRow row;
    // An object without an ObjectName is treated under the name of the one before it, and so is a
    // value that precedes its own ObjectName.
    std::string strObjectName;
    for (auto object = SelfOrNextNamed(firstObject, "FormattedReportObject"); object;
         object = NextNamed(object, "FormattedReportObject")) {
        for (pugi::xml_node child = FirstChildElement(object); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const char* pszName = child.name();
            if (std::strcmp(pszName, "ObjectName") == 0) {
                strObjectName = ElementText(child, encoding);
                continue;
            }
            const bool bValue = std::strcmp(pszName, "Value") == 0;
            if (!bValue && std::strcmp(pszName, "TextValue") != 0) continue;
            if (strObjectName == "Text3") {
                row.strReceivingUnitFlag = "1";  // whatever the value says
            } else if (std::string* pField = FieldForObject(strObjectName, row)) {
                *pField = ElementText(child, encoding);
            }
            // The Value of cusprdnum1 closes a row, so its other fields must come earlier: in the
            // order num11, cusprdnum1, prdnum1, the prdnum1 text lands in the next row. A
            // TextValue of that name only stores the item code. Fields the writer does not empty
            // keep their text for the next row.
            if (bValue && strObjectName == "cusprdnum1") {
                HandRowToWriter(pOutput, row);
                ++*pnEntryCount;
            }
        }
    }
    return 0;
}

}  // namespace tarvex
