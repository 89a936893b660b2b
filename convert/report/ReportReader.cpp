#include "report/ReportReader.h"

#include "report/ElementText.h"

#include <cstring>
#include <string_view>

namespace tarvex {
namespace {

constexpr const char* kAreaPair = "FormattedAreaPair";
constexpr int kAreaPairLevels = 6;

// Names are compared exactly, byte for byte; most differ in their first.
bool HasName(const char* pszName, const char* pszWanted) {
    return pszName[0] == pszWanted[0] && std::strcmp(pszName, pszWanted) == 0;
}

// Processing instructions have names too, so the type is checked on a match.
bool IsNamed(pugi::xml_node node, const char* pszName) {
    return HasName(node.name(), pszName) && node.type() == pugi::node_element;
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

// What the current object name means for the values that follow it; looked
// up once per ObjectName rather than at every value.
struct ObjectTarget {
    std::string PriceRow::*pField = nullptr;  // where its values go, if anywhere
    std::size_t nField = 0;                   // pField's place in PriceRow::readFaults
    bool bReceivingUnitFlag = false;          // Text3: any value sets the flag
    bool bItemCode = false;                   // cusprdnum1: each Value starts a row
};

ObjectTarget TargetOfObject(std::string_view strObjectName) {
    // By length first, so that a name is compared with at most two others.
    std::string PriceRow::*pField = nullptr;
    ObjectTarget target;
    switch (strObjectName.size()) {
        case 5:
            if (strObjectName == "Text3") target.bReceivingUnitFlag = true;
            if (strObjectName == "num11") pField = &PriceRow::strAmount;
            break;
        case 6:
            if (strObjectName == "umcod1") pField = &PriceRow::strUnitCode;
            break;
        case 7:
            if (strObjectName == "prdnum1") pField = &PriceRow::strOrderCode;
            if (strObjectName == "prddsc1") pField = &PriceRow::strDescription;
            break;
        case 8:
            if (strObjectName == "prcbyum1") pField = &PriceRow::strUnitPrice;
            break;
        case 10:
            if (strObjectName == "cusprdnum1") pField = &PriceRow::strItemCode;
            break;
        case 13:
            if (strObjectName == "CusDescUpper1") pField = &PriceRow::strCustomerDescription;
            break;
        default:
            break;
    }
    if (pField) {
        target.pField = pField;
        target.nField = PriceRowFieldIndex(pField);
        target.bItemCode = pField == &PriceRow::strItemCode;
    }
    return target;
}

// The values being read, kept from one item to the next so that their
// storage is reused.
struct RowScratch {
    PriceRow row;
    std::string strObjectName;
};

// Reads the report objects from firstObject (the first child element of a
// FormattedReportObjects element, or none) and its following siblings.
void ParseReportObjects(pugi::xml_node firstObject, const TextDecoding& decoding, PriceRowWriter* pWriter,
                        std::int32_t* pnEntryCount, RowScratch& scratch) {
    // The row and the object name carry over from one report object to the
    // next within this element, and start empty in each.
    PriceRow& row = scratch.row;
    for (std::string PriceRow::*pField : kEveryPriceRowField) (row.*pField).clear();
    row.readFaults = {};
    std::string& strObjectName = scratch.strObjectName;
    strObjectName.clear();
    ObjectTarget target;
    for (auto object = SelfOrNextNamed(firstObject, "FormattedReportObject"); object;
         object = NextNamed(object, "FormattedReportObject")) {
        for (pugi::xml_node child = object.first_child(); child; child = child.next_sibling()) {
            const char* pszName = child.name();  // "" for text and comments
            if (!HasName(pszName, "ObjectName") && !HasName(pszName, "Value") && !HasName(pszName, "TextValue"))
                continue;
            if (child.type() != pugi::node_element) continue;  // a processing instruction of such a name
            if (pszName[0] == 'O') {
                AssignElementText(child, decoding, strObjectName);
                target = TargetOfObject(strObjectName);
                continue;
            }
            const bool bValue = pszName[0] == 'V';
            if (target.bReceivingUnitFlag) {
                row.strReceivingUnitFlag = "1";  // whatever the value says
            } else if (target.pField) {
                AssignElementText(child, decoding, row.*target.pField, &row.readFaults[target.nField]);
            }
            if (bValue && target.bItemCode) {
                if (pWriter) pWriter->WriteRow(row);
                if (pnEntryCount) ++*pnEntryCount;
            }
        }
    }
}

// From one sixth-level FormattedAreaPair down to its FormattedReportObjects.
void ParseDetailAreaPair(pugi::xml_node areaPair, const TextDecoding& decoding, PriceRowWriter* pWriter,
                         std::int32_t* pnEntryCount, RowScratch& scratch) {
    for (auto area = FirstChildNamed(areaPair, "FormattedArea"); area; area = NextNamed(area, "FormattedArea"))
        for (auto sections = FirstChildNamed(area, "FormattedSections"); sections;
             sections = NextNamed(sections, "FormattedSections"))
            for (auto section = FirstChildNamed(sections, "FormattedSection"); section;
                 section = NextNamed(section, "FormattedSection"))
                for (auto objects = FirstChildNamed(section, "FormattedReportObjects"); objects;
                     objects = NextNamed(objects, "FormattedReportObjects"))
                    ParseReportObjects(FirstChildElement(objects), decoding, pWriter, pnEntryCount, scratch);
}

}  // namespace

ReportReadResult RootFirstChildFailure(FirstChildNode::Kind kind) {
    return MakeReportReadFailure(kind == FirstChildNode::Kind::None ? ReportReadStatus::RootEmpty
                                                                    : ReportReadStatus::RootStartsWithNonElement);
}

void WalkAreaPairs(pugi::xml_node firstOfLevelOne, const TextDecoding& decoding, PriceRowWriter* pWriter,
                   std::int32_t* pnEntryCount) {
    // Depth-first over the six levels of pairs with one cursor per level, so
    // that no nesting in the input can exhaust the stack.
    pugi::xml_node cursor[kAreaPairLevels];
    int nLevel = 0;
    RowScratch scratch;
    cursor[0] = SelfOrNextNamed(firstOfLevelOne, kAreaPair);
    while (nLevel >= 0) {
        if (!cursor[nLevel]) {
            if (--nLevel >= 0) cursor[nLevel] = NextNamed(cursor[nLevel], kAreaPair);
            continue;
        }
        if (nLevel == kAreaPairLevels - 1) {
            ParseDetailAreaPair(cursor[nLevel], decoding, pWriter, pnEntryCount, scratch);
            cursor[nLevel] = NextNamed(cursor[nLevel], kAreaPair);
            continue;
        }
        cursor[nLevel + 1] = FirstChildNamed(cursor[nLevel], kAreaPair);
        ++nLevel;
    }
}

}  // namespace tarvex
