#pragma once
// The stream reader's walk over its parsed batches, in the order they lie in
// the report: the declaration read from the first, the root and its first
// child node looked for over those before it, and each batch's pairs walked
// down to its rows. Only the reading thread uses it.

#include "report/BatchRows.h"
#include "report/ElementText.h"
#include "report/ReportParsing.h"
#include "report/ReportReadResult.h"
#include "report/ReportStream.h"

#include <pugixml.hpp>

#include <cstdint>

namespace tarvex {

class BatchWalk {
public:
    BatchWalk(const RowWriterSource& rowsFor, std::int32_t* pnEntryCount);

    // The encoding the bytes themselves show: "UTF-8" after a byte-order
    // mark, "UTF-16" for a report turned from UTF-16 into UTF-8; its texts
    // are UTF-8 whatever the declaration says. Given before the first batch.
    void SetEncodingOfBytes(const char* pszEncoding) { m_pszEncodingOfBytes = pszEncoding; }

    // A parsed batch's rows handed on; false, and nothing walked, when the
    // parser refused it. bInsideRoot: its first start tag stands for the
    // report's root; bRootClosed: the root ends in it.
    [[nodiscard]] bool Walk(const pugi::xml_document& document, const pugi::xml_parse_result& parsed, bool bInsideRoot,
                            bool bRootClosed);
    // Once every batch is walked: Ok, or why the walk could not begin (no
    // root, or a root whose first child node is not an element).
    ReportReadResult Finish() const;

    // Whether the rows of a batch inside the root may be made where it is
    // parsed, ahead of the walk here: once the pairs are walked, for a writer
    // that says what it leaves of a row. The rows are then decoded so and
    // left after each as the writer leaves them.
    bool RowsMayBeMadeAhead() const;
    const TextDecoding& Decoding() const { return m_target.decoding; }
    RowAfterWrite WriterLeavesRow() const;
    // A batch's rows made ahead, handed on in its place in the walk.
    void HandOn(BatchRows& rows) { rows.HandOn(m_target.pWriter, m_pnEntryCount); }

private:
    void WalkRoot(pugi::xml_node root, bool bRootClosed);
    void WalkPairs(pugi::xml_node firstOfLevelOne);

    const RowWriterSource& m_rowsFor;
    std::int32_t* const m_pnEntryCount;
    const char* m_pszEncodingOfBytes = nullptr;
    bool m_bDeclarationRead = false;
    ReportDeclaration m_declaration;
    bool m_bRootSeen = false;  // the parser has met the document element
    enum class FirstChild { Pending, Element, Refused } m_firstChild = FirstChild::Pending;
    FirstChildNode::Kind m_refusedKind = FirstChildNode::Kind::None;
    bool m_bWriterAsked = false;
    ReportRowTarget m_target;
};

}  // namespace tarvex
