#include "report/BatchWalk.h"

#include "report/ReportReader.h"

namespace tarvex {

BatchWalk::BatchWalk(const RowWriterSource& rowsFor, std::int32_t* pnEntryCount)
    : m_rowsFor(rowsFor), m_pnEntryCount(pnEntryCount) {}

bool BatchWalk::Walk(const pugi::xml_document& document, const pugi::xml_parse_result& parsed, bool bInsideRoot,
                     bool bRootClosed) {
    // A batch of the prolog or the epilog holds no element of its own; the
    // document's root is looked for over all of them.
    if (parsed.status != pugi::status_ok && parsed.status != pugi::status_no_document_element) return false;
    if (!m_bDeclarationRead) {
        m_bDeclarationRead = true;
        m_declaration.encoding = DeclaredEncoding(document, m_pszEncodingOfBytes != nullptr);
        if (document.first_child().type() == pugi::node_declaration)
            m_declaration.strEncodingName = document.first_child().attribute("encoding").value();
        m_declaration.pszEncodingOfBytes = m_pszEncodingOfBytes;
    }
    pugi::xml_node root;
    if (bInsideRoot) {
        root = document.document_element();  // its start tag stands for the report's root
    } else if (!m_bRootSeen) {
        root = document.document_element();
        m_bRootSeen = bool(root);
    }
    if (root) WalkRoot(root, bRootClosed);
    return true;
}

void BatchWalk::WalkRoot(pugi::xml_node root, bool bRootClosed) {
    switch (m_firstChild) {
        case FirstChild::Refused:
            return;
        case FirstChild::Element:
            WalkPairs(root.first_child());
            return;
        case FirstChild::Pending: {
            const FirstChildNode first = FindFirstChildNode(root, m_declaration.encoding);
            if (first.kind == FirstChildNode::Kind::Element) {
                m_firstChild = FirstChild::Element;
                WalkPairs(first.element);
            } else if (first.kind != FirstChildNode::Kind::None || bRootClosed) {
                m_firstChild = FirstChild::Refused;
                m_refusedKind = first.kind;
            }
            return;
        }
    }
}

void BatchWalk::WalkPairs(pugi::xml_node firstOfLevelOne) {
    if (!m_bWriterAsked) {
        m_bWriterAsked = true;
        m_target = m_rowsFor ? m_rowsFor(m_declaration) : ReportRowTarget{nullptr, m_declaration.encoding};
    }
    WalkAreaPairs(firstOfLevelOne, m_target.decoding, m_target.pWriter, m_pnEntryCount);
}

bool BatchWalk::RowsMayBeMadeAhead() const {
    return m_firstChild == FirstChild::Element && m_bWriterAsked && WriterLeavesRow() != RowAfterWrite::Unknown;
}

RowAfterWrite BatchWalk::WriterLeavesRow() const {
    return m_target.pWriter ? m_target.pWriter->LeavesRow() : RowAfterWrite::Unchanged;
}

ReportReadResult BatchWalk::Finish() const {
    if (!m_bRootSeen) return MakeReportReadFailure(ReportReadStatus::NoRootElement);
    if (m_firstChild == FirstChild::Refused) return RootFirstChildFailure(m_refusedKind);
    return {};
}

}  // namespace tarvex
