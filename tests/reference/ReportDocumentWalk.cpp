#include "reference/ReportDocumentWalk.h"

#include "report/ElementText.h"
#include "report/ReportReader.h"
#include "text/EightBitCharset.h"

#include <optional>

namespace tarvex {

ReportReadResult CheckReportStart(const ReportDocument& document) {
    const pugi::xml_node root = document.Root();
    if (!root) return MakeReportReadFailure(ReportReadStatus::NoRootElement);
    const FirstChildNode first = FindFirstChildNode(root, document.Encoding());
    if (first.kind != FirstChildNode::Kind::Element) return RootFirstChildFailure(first.kind);
    return {};
}

ReportReadResult ParseReportDocument(const ReportDocument& document, PriceRowWriter* pWriter,
                                     std::int32_t* pnEntryCount) {
    const std::optional<EightBitCharset> charset = DeclaredEightBitCharset(document);
    return ParseReportDocument(document, DecodingFor(charset ? &*charset : nullptr, false), pWriter, pnEntryCount);
}

ReportReadResult ParseReportDocument(const ReportDocument& document, const TextDecoding& decoding,
                                     PriceRowWriter* pWriter, std::int32_t* pnEntryCount) {
    const ReportReadResult start = CheckReportStart(document);
    if (!start) return start;
    WalkAreaPairs(FindFirstChildNode(document.Root(), decoding).element, decoding, pWriter, pnEntryCount);
    return {};
}

}  // namespace tarvex
