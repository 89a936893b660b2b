#include "report/ReportStream.h"

#include "report/AvailableMemory.h"
#include "report/BatchParseQueue.h"
#include "report/ElementText.h"
#include "report/ReportParsing.h"
#include "report/ReportReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {
namespace {

// A source that fails with ENOMEM ran out of memory (a transcoding source
// does, as the system's read may): told as the reader's own memory faults are.
ReportReadResult SourceFailure(int nError) {
    if (nError == ENOMEM) return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
    ReportReadResult failure = MakeReportReadFailure(ReportReadStatus::CannotRead);
    failure.nSystemError = nError;
    return failure;
}

constexpr std::string_view kAreaPair = "FormattedAreaPair";
constexpr std::string_view kAreaPairEnd = "</FormattedAreaPair>";
// The walk descends into the root and five levels of pairs; the sixth level
// and everything else is read whole.
constexpr std::size_t kContainerLevels = 6;
constexpr std::uint64_t kNoOffset = ~std::uint64_t(0);
// A window, its batch's copy and the batch's document: measured, under four
// times the window.
constexpr std::uint64_t kWindowNeedPerByte = 4;
// Before the window: the start tags of a batch's ancestors, so that a batch
// is parsed where it lies.
constexpr std::size_t kAncestorRoom = 4096;

bool IsXmlSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// First occurrence of the needle in [p, pEnd), or null.
const char* Find(const char* p, const char* pEnd, std::string_view strNeedle) {
    while (static_cast<std::size_t>(pEnd - p) >= strNeedle.size()) {
        p = static_cast<const char*>(std::memchr(p, strNeedle[0], static_cast<std::size_t>(pEnd - p)));
        if (!p || static_cast<std::size_t>(pEnd - p) < strNeedle.size()) return nullptr;
        if (std::memcmp(p, strNeedle.data(), strNeedle.size()) == 0) return p;
        ++p;
    }
    return nullptr;
}

// What the tag scanner knows at a place between two tokens: the open
// elements, and which of them (all, at a place where a batch may end) are the
// containers whose children are batched.
struct ScanState {
    std::uint64_t nOffset = 0;
    std::size_t nDepth = 0;         // open elements
    std::vector<std::string> open;  // the open containers, outermost first
    bool bRootSeen = false;         // a top-level element has begun
    bool bAfterTag = false;         // the last token was markup, not text
};

enum class ScanStep {
    Token,     // one token read; nOffset is past it
    NeedMore,  // the token runs past the bytes at hand
    Lost,      // a token the scanner cannot follow: the parser will say what is wrong
};

class StreamReader {
public:
    StreamReader(ReportByteSource& source, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount,
                 const ReportStreamOptions& options)
        : m_source(source),
          m_rowsFor(rowsFor),
          m_pnEntryCount(pnEntryCount),
          m_options(options),
          m_nCapacity(std::max<std::size_t>(options.nWindowBytes, 16)) {}

    ReportReadResult Read();

private:
    struct Batch {
        std::uint64_t nEnd = 0;  // file offset past its last byte
        std::vector<std::string> openAfter;
        bool bFinal = false;  // runs to the end of the file
    };

    // Window.
    const char* At(std::uint64_t nOffset) const { return m_pWindow + (nOffset - m_nBase); }
    char* At(std::uint64_t nOffset) { return m_pWindow + (nOffset - m_nBase); }
    std::uint64_t WindowEnd() const { return m_nBase + m_nLength; }
    bool Fill();

    // Finding where a batch ends.
    std::optional<Batch> QuickBatchEnd();
    std::optional<Batch> ExactBatchEnd();
    ScanStep ScanToken(ScanState& state) const;
    std::optional<Batch> RestOfFile();

    // Parsing and walking a batch here; false when the parser refused it.
    std::optional<Batch> NextBatch(bool& bQuick);
    std::optional<ReportReadResult> TakeBatch(bool& bDone);
    std::optional<ReportReadResult> TakeFoundBatch(std::optional<Batch>& batch, bool bQuick, bool& bDone);
    void MovePast(Batch& batch, bool bQuick);
    bool ParseBatch(const Batch& batch);
    void WriteAncestorTags(char* pBegin, std::size_t nSize, const Batch& batch) const;
    bool Reload();
    bool WalkParsed(const pugi::xml_document& document, const pugi::xml_parse_result& parsed, bool bInsideRoot,
                    bool bRootClosed);
    void WalkBatch(const pugi::xml_document& document, bool bInsideRoot, bool bRootClosed);
    void Walk(pugi::xml_node firstOfLevelOne);

    // Parsing batches on workers while the next are found and the parsed walked.
    struct HandedOnBatch {
        std::uint64_t nStart = 0;
        ScanState scan;  // at its start
        bool bRootClosed = false;
    };
    enum class Taken { Walked, NotYet, ReadAgain };
    bool StartQueue();
    bool HandOn(std::optional<Batch>& batch, bool bQuick);
    Taken TakeOldest(bool bWait);
    bool TakeAllHandedOn();
    void ReadAgainFrom(const HandedOnBatch& batch);

    ReportReadResult Refusal(const ReportReadResult& result);
    ReportReadResult NotWellFormed(const pugi::xml_parse_result& parsed, std::size_t nPrefix);
    ReportReadResult RefusalAt(ReportReadStatus status, std::uint64_t nOffset);

    Utf16TranscodingSource m_source;  // the report's bytes, UTF-16 as UTF-8
    const RowWriterSource& m_rowsFor;
    std::int32_t* m_pnEntryCount;
    ReportStreamOptions m_options;

    // The window, behind room for the start tags of a batch's ancestors.
    std::unique_ptr<char[]> m_pStorage;
    char* m_pWindow = nullptr;
    std::size_t m_nCapacity;
    std::uint64_t m_nBase = 0;  // file offset of the window's first byte
    std::size_t m_nLength = 0;  // bytes held
    bool m_bEnd = false;        // the source has no more
    std::uint64_t m_nFirstNul = kNoOffset;
    std::optional<ReportReadResult> m_failure;  // a read failure or a refusal on size

    std::uint64_t m_nStart = 0;   // where the next batch begins
    ScanState m_scan;             // at m_nStart
    ScanState m_scanAfter;        // at the end of the batch the scanner found
    std::string m_strAfterBatch;  // the bytes the ancestors' end tags cover
    std::size_t m_nPrefix = 0;    // bytes of ancestors' tags before the batch
    // A batch parsed here; its bytes are used when it can't be parsed in place.
    ParseJob m_batch;

    bool m_bFirstBatch = true;
    bool m_bByteOrderMark = false;
    bool m_bFromUtf16 = false;  // its texts are UTF-8 whatever the declaration says
    ReportDeclaration m_declaration;
    bool m_bRootSeen = false;  // the parser has met the document element
    enum class FirstChild { Pending, Element, Refused } m_firstChild = FirstChild::Pending;
    FirstChildNode::Kind m_refusedKind = FirstChildNode::Kind::None;
    bool m_bWriterAsked = false;
    ReportRowTarget m_target;

    std::unique_ptr<BatchParseQueue> m_pQueue;
    bool m_bQueueTried = false;
    std::deque<HandedOnBatch> m_handedOn;  // as the queue holds them, oldest first
    bool m_bNextInSequence = false;        // the next batch is taken here: a worker's parse of it failed
};

// The length of the start tags (nMarkup 2: "<>") or end tags (3: "</>") of
// the named elements.
std::size_t TagsLength(const std::vector<std::string>& names, std::size_t nMarkup) {
    std::size_t nLength = 0;
    for (const std::string& strName : names) nLength += strName.size() + nMarkup;
    return nLength;
}

bool StreamReader::Fill() {
    if (m_failure || m_bEnd) return false;
    // The bytes before the batch are done with.
    if (m_nStart > m_nBase && m_pWindow) {
        const std::size_t nDone = static_cast<std::size_t>(std::min<std::uint64_t>(m_nStart - m_nBase, m_nLength));
        std::memmove(m_pWindow, m_pWindow + nDone, m_nLength - nDone);
        m_nLength -= nDone;
        m_nBase += nDone;
    }
    if (!m_pWindow || m_nLength == m_nCapacity) {
        // One node larger than the window gets a window of its size, if the
        // memory can hold it; otherwise it is refused before it is read whole.
        // The first window is small enough to need no asking.
        const std::size_t nCapacity = m_pWindow ? m_nCapacity * 2 : m_nCapacity;
        const std::optional<std::uint64_t> available =
            m_pWindow ? AvailableMemoryBytes() : std::optional<std::uint64_t>();
        if (nCapacity < m_nCapacity || (available && std::uint64_t(nCapacity) > *available / kWindowNeedPerByte)) {
            m_failure = MakeReportReadFailure(ReportReadStatus::ElementTooLarge);
            m_failure->nMegabytes = std::max<std::size_t>(1, m_nCapacity / 1000000);
            return false;
        }
        std::unique_ptr<char[]> pGrown(new (std::nothrow) char[kAncestorRoom + nCapacity]);
        if (!pGrown) {
            m_failure = MakeReportReadFailure(ReportReadStatus::OutOfMemory);
            return false;
        }
        if (m_nLength) std::memcpy(pGrown.get() + kAncestorRoom, m_pWindow, m_nLength);
        m_pStorage = std::move(pGrown);
        m_pWindow = m_pStorage.get() + kAncestorRoom;
        m_nCapacity = nCapacity;
    }
    char* const pTo = m_pWindow + m_nLength;
    const long nRead = m_source.ReadSome(pTo, std::min(m_nCapacity - m_nLength, m_options.nLargestRead));
    if (nRead < 0) {
        m_failure = SourceFailure(errno);
        return false;
    }
    if (nRead == 0) {
        m_bEnd = true;
        return false;
    }
    if (m_nFirstNul == kNoOffset)
        if (const void* pNul = std::memchr(pTo, '\0', static_cast<std::size_t>(nRead)))
            m_nFirstNul = WindowEnd() + static_cast<std::uint64_t>(static_cast<const char*>(pNul) - pTo);
    m_nLength += static_cast<std::size_t>(nRead);
    return true;
}

// A guess: the first pair end tag past the batch size closes a sixth-level
// pair, so that the same containers are open after it. The parse of the
// batch checks the guess.
std::optional<StreamReader::Batch> StreamReader::QuickBatchEnd() {
    std::uint64_t nFrom = m_nStart + m_options.nBatchBytes;
    for (;;) {
        if (m_failure) return std::nullopt;
        if (nFrom < WindowEnd()) {
            const char* pEnd = Find(At(nFrom), At(WindowEnd()), kAreaPairEnd);
            // The parser takes a buffer's last byte for its end: a batch ends
            // only where a byte is known to follow.
            if (pEnd && pEnd + kAreaPairEnd.size() < At(WindowEnd())) {
                Batch batch;
                batch.nEnd = m_nBase + static_cast<std::uint64_t>(pEnd - m_pWindow) + kAreaPairEnd.size();
                batch.openAfter = m_scan.open;
                return batch;
            }
            // A tag may straddle the window's end.
            nFrom = pEnd ? m_nBase + static_cast<std::uint64_t>(pEnd - m_pWindow)
                         : std::max(nFrom, WindowEnd() - std::min<std::uint64_t>(WindowEnd(), kAreaPairEnd.size() - 1));
        }
        // A batch that fills the window is left to the scanner, which may
        // grow it for one large node.
        if (m_nStart <= m_nBase && m_nLength == m_nCapacity) return std::nullopt;
        if (!Fill()) return std::nullopt;
    }
}

ScanStep StreamReader::ScanToken(ScanState& state) const {
    const char* const p = At(state.nOffset);
    const char* const pEnd = At(WindowEnd());
    const auto past = [&](const char* pAt) { return m_nBase + static_cast<std::uint64_t>(pAt - m_pWindow); };
    if (*p != '<') {
        const char* pTag = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(pEnd - p)));
        state.nOffset = past(pTag ? pTag : pEnd);
        state.bAfterTag = false;
        return pTag ? ScanStep::Token : ScanStep::NeedMore;
    }
    const std::size_t nAvailable = static_cast<std::size_t>(pEnd - p);
    if (nAvailable < 9 && !m_bEnd) return ScanStep::NeedMore;
    const std::string_view strAt(p, nAvailable);
    const auto finishAt = [&](const char* pFound, std::size_t nLength) {
        if (!pFound) return m_bEnd ? ScanStep::Lost : ScanStep::NeedMore;
        state.nOffset = past(pFound + nLength);
        state.bAfterTag = true;
        return ScanStep::Token;
    };
    if (strAt.substr(0, 4) == "<!--") return finishAt(Find(p + 4, pEnd, "-->"), 3);
    if (strAt.substr(0, 9) == "<![CDATA[") return finishAt(Find(p + 9, pEnd, "]]>"), 3);
    if (strAt.substr(0, 2) == "<?") return finishAt(Find(p + 2, pEnd, "?>"), 2);
    if (strAt.substr(0, 2) == "<!") {
        // A document type: its internal subset may hold '>' in brackets,
        // quotes and comments.
        int nBrackets = 0;
        for (const char* q = p + 2; q < pEnd; ++q) {
            if (*q == '"' || *q == '\'') {
                q = static_cast<const char*>(std::memchr(q + 1, *q, static_cast<std::size_t>(pEnd - q - 1)));
                if (!q) break;
            } else if (*q == '[') {
                ++nBrackets;
            } else if (*q == ']') {
                --nBrackets;
            } else if (*q == '<' && std::string_view(q, static_cast<std::size_t>(pEnd - q)).substr(0, 4) == "<!--") {
                q = Find(q + 4, pEnd, "-->");
                if (!q) break;
                q += 2;
            } else if (*q == '>' && nBrackets <= 0) {
                return finishAt(q, 1);
            }
        }
        return finishAt(nullptr, 0);
    }
    const bool bEndTag = strAt.size() > 1 && p[1] == '/';
    const char* const pName = p + (bEndTag ? 2 : 1);
    const char* q = pName;
    while (q < pEnd && *q != '>' && *q != '/' && !IsXmlSpace(*q)) ++q;
    const std::string_view strName(pName, static_cast<std::size_t>(q - pName));
    // Attribute values may hold '>'.
    for (; q < pEnd && *q != '>'; ++q) {
        if (*q == '"' || *q == '\'') {
            q = static_cast<const char*>(std::memchr(q + 1, *q, static_cast<std::size_t>(pEnd - q - 1)));
            if (!q) return finishAt(nullptr, 0);
        }
    }
    if (q >= pEnd) return finishAt(nullptr, 0);
    if (strName.empty()) return ScanStep::Lost;
    if (bEndTag) {
        if (state.nDepth == 0) return ScanStep::Lost;
        if (--state.nDepth < state.open.size()) state.open.pop_back();
    } else if (q[-1] != '/') {
        const bool bContainer =
            state.nDepth == state.open.size() &&
            (state.nDepth == 0 ? !state.bRootSeen : state.nDepth < kContainerLevels && strName == kAreaPair);
        if (bContainer) state.open.emplace_back(strName);
        if (state.nDepth == 0) state.bRootSeen = true;
        ++state.nDepth;
    } else if (state.nDepth == 0) {
        state.bRootSeen = true;
    }
    state.nOffset = past(q + 1);
    state.bAfterTag = true;
    return ScanStep::Token;
}

// Every tag from the batch's start, until a place past the batch size where
// only containers are open, or the end of the file.
std::optional<StreamReader::Batch> StreamReader::ExactBatchEnd() {
    ScanState state = m_scan;
    for (;;) {
        if (state.nOffset >= WindowEnd()) {
            if (!Fill()) {
                if (m_failure) return std::nullopt;
                return RestOfFile();
            }
            continue;
        }
        const std::uint64_t nTokenStart = state.nOffset;
        const ScanStep step = ScanToken(state);
        if (step == ScanStep::Lost) return RestOfFile();
        if (step == ScanStep::NeedMore) {
            // A token is scanned again from its start once the bytes after it
            // have at least doubled, so that a long one costs no more than
            // twice its length however small the reads.
            const std::uint64_t nWanted = WindowEnd() + (WindowEnd() - nTokenStart) + 1;
            bool bMore = false;
            while (WindowEnd() < nWanted && Fill()) bMore = true;
            if (!bMore) {
                if (m_failure) return std::nullopt;
                if (state.nOffset == nTokenStart) return RestOfFile();
            }
            continue;
        }
        // Only after markup: a '>' in text closes nothing.
        if (state.nDepth == state.open.size() && state.bAfterTag && state.nOffset - m_nStart >= m_options.nBatchBytes) {
            // The parser takes a buffer's last byte for its end: a batch ends
            // only where a byte is known to follow.
            if (state.nOffset == WindowEnd() && !Fill()) {
                if (m_failure) return std::nullopt;
                return RestOfFile();
            }
            Batch batch;
            batch.nEnd = state.nOffset;
            batch.openAfter = state.open;
            m_scanAfter = std::move(state);
            return batch;
        }
    }
}

// Everything left, read whole: the end of the file, or what follows a batch
// the parser refused, for the refusal the whole document would give.
std::optional<StreamReader::Batch> StreamReader::RestOfFile() {
    while (Fill()) {
    }
    if (m_failure) return std::nullopt;
    Batch batch;
    batch.nEnd = WindowEnd();
    batch.bFinal = true;
    return batch;
}

std::optional<StreamReader::Batch> StreamReader::NextBatch(bool& bQuick) {
    bQuick = m_options.bQuickBatchEnds && !m_scan.open.empty();
    if (bQuick) {
        if (std::optional<Batch> batch = QuickBatchEnd()) return batch;
        if (m_failure) return std::nullopt;
        bQuick = false;
    }
    return ExactBatchEnd();
}

bool StreamReader::ParseBatch(const Batch& batch) {
    const std::size_t nSize = static_cast<std::size_t>(batch.nEnd - m_nStart);
    m_nPrefix = TagsLength(m_scan.open, 2);
    const std::size_t nSuffix = batch.bFinal ? 0 : TagsLength(batch.openAfter, 3);
    const std::size_t nTotal = m_nPrefix + nSize + nSuffix;
    // Where the batch lies, its ancestors' start tags over the bytes before
    // it and their end tags over the bytes after it (kept to be put back);
    // else in a buffer of its own.
    const bool bInPlace =
        m_nPrefix <= kAncestorRoom + (m_nStart - m_nBase) && (batch.nEnd - m_nBase) + nSuffix <= m_nCapacity;
    char* pBegin = nullptr;
    if (bInPlace) {
        pBegin = At(m_nStart) - m_nPrefix;
        m_strAfterBatch.assign(At(batch.nEnd), nSuffix);
    } else {
        pBegin = m_batch.Reserve(nTotal);
        if (!pBegin) throw std::bad_alloc();
        if (nSize) std::memcpy(pBegin + m_nPrefix, At(m_nStart), nSize);
    }
    WriteAncestorTags(pBegin, nSize, batch);
    m_batch.parsed = m_batch.document.load_buffer_inplace(pBegin, nTotal, kReportParseOptions, pugi::encoding_utf8);
    const bool bParsed =
        WalkParsed(m_batch.document, m_batch.parsed, !m_scan.open.empty(), batch.bFinal || batch.openAfter.empty());
    m_batch.document.reset();
    if (bInPlace) {
        if (nSuffix) std::memcpy(At(batch.nEnd), m_strAfterBatch.data(), nSuffix);
        // The parser wrote into the batch: a batch read again is read again
        // from the source.
        if (!bParsed && !Reload()) return false;
    }
    if (m_batch.parsed.status == pugi::status_out_of_memory) {
        m_failure = MakeReportReadFailure(ReportReadStatus::OutOfMemory);
        return false;
    }
    return bParsed;
}

// The start tags of the batch's open ancestors into the bytes at pBegin, and
// their end tags after its nSize bytes that follow them.
void StreamReader::WriteAncestorTags(char* pBegin, std::size_t nSize, const Batch& batch) const {
    char* p = pBegin;
    for (const std::string& strName : m_scan.open) {
        *p++ = '<';
        p = std::copy(strName.begin(), strName.end(), p);
        *p++ = '>';
    }
    p += nSize;
    if (batch.bFinal) return;
    for (auto it = batch.openAfter.rbegin(); it != batch.openAfter.rend(); ++it) {
        *p++ = '<';
        *p++ = '/';
        p = std::copy(it->begin(), it->end(), p);
        *p++ = '>';
    }
}

// The window emptied and the source put back to the batch's start.
bool StreamReader::Reload() {
    if (!m_source.Seek(m_nStart)) {
        m_failure = SourceFailure(errno);
        return false;
    }
    m_nBase = m_nStart;
    m_nLength = 0;
    m_bEnd = false;
    return true;
}

// A parsed batch's rows handed on; false when the parser refused it.
bool StreamReader::WalkParsed(const pugi::xml_document& document, const pugi::xml_parse_result& parsed,
                              bool bInsideRoot, bool bRootClosed) {
    // A batch of the prolog or the epilog holds no element of its own; the
    // document's root is looked for over all of them.
    if (parsed.status != pugi::status_ok && parsed.status != pugi::status_no_document_element) return false;
    if (m_bFirstBatch) {
        m_bFirstBatch = false;
        m_declaration.encoding = DeclaredEncoding(document, m_bByteOrderMark || m_bFromUtf16);
        if (document.first_child().type() == pugi::node_declaration)
            m_declaration.strEncodingName = document.first_child().attribute("encoding").value();
        m_declaration.pszEncodingOfBytes = m_bFromUtf16 ? "UTF-16" : m_bByteOrderMark ? "UTF-8" : nullptr;
    }
    WalkBatch(document, bInsideRoot, bRootClosed);
    return true;
}

void StreamReader::WalkBatch(const pugi::xml_document& document, bool bInsideRoot, bool bRootClosed) {
    pugi::xml_node root;
    if (bInsideRoot) {
        root = document.document_element();  // its start tag stands for the report's root
    } else if (!m_bRootSeen) {
        root = document.document_element();
        m_bRootSeen = bool(root);
    }
    if (!root) return;
    switch (m_firstChild) {
        case FirstChild::Refused:
            return;
        case FirstChild::Element:
            Walk(root.first_child());
            return;
        case FirstChild::Pending: {
            const FirstChildNode first = FindFirstChildNode(root, m_declaration.encoding);
            if (first.kind == FirstChildNode::Kind::Element) {
                m_firstChild = FirstChild::Element;
                Walk(first.element);
            } else if (first.kind != FirstChildNode::Kind::None || bRootClosed) {
                m_firstChild = FirstChild::Refused;
                m_refusedKind = first.kind;
            }
            return;
        }
    }
}

void StreamReader::Walk(pugi::xml_node firstOfLevelOne) {
    if (!m_bWriterAsked) {
        m_bWriterAsked = true;
        m_target = m_rowsFor ? m_rowsFor(m_declaration) : ReportRowTarget{nullptr, m_declaration.encoding};
    }
    WalkAreaPairs(firstOfLevelOne, m_target.decoding, m_target.pWriter, m_pnEntryCount);
}

// One batch found and handed on to a worker, or parsed and walked here: a
// refusal, or none with bDone set at the end of the file.
std::optional<ReportReadResult> StreamReader::TakeBatch(bool& bDone) {
    bool bQuick = false;
    std::optional<Batch> batch = NextBatch(bQuick);
    if (HandOn(batch, bQuick)) return std::nullopt;
    // Whatever this batch gives, the batches before it come first.
    if (!TakeAllHandedOn()) return std::nullopt;
    return TakeFoundBatch(batch, bQuick, bDone);
}

std::optional<ReportReadResult> StreamReader::TakeFoundBatch(std::optional<Batch>& batch, bool bQuick, bool& bDone) {
    // A NUL anywhere outweighs what the parser would say.
    if (m_nFirstNul != kNoOffset) return Refusal(RefusalAt(ReportReadStatus::ContainsNul, m_nFirstNul));
    if (!batch) return *m_failure;
    bool bParsed = ParseBatch(*batch);
    if (!bParsed && !m_failure && !batch->bFinal) {
        // A wrong guess of the batch's end is scanned again; a batch that
        // fails either way is read again with all that follows it.
        batch = bQuick ? ExactBatchEnd() : RestOfFile();
        if (m_nFirstNul != kNoOffset) return TakeBatch(bDone);
        if (!batch) return *m_failure;
        bQuick = false;
        bParsed = ParseBatch(*batch);
        if (!bParsed && !m_failure && !batch->bFinal) {
            batch = RestOfFile();
            if (m_nFirstNul != kNoOffset) return TakeBatch(bDone);
            if (!batch) return *m_failure;
            bParsed = ParseBatch(*batch);
        }
    }
    if (m_failure) return *m_failure;
    if (!bParsed) return Refusal(NotWellFormed(m_batch.parsed, m_nPrefix));
    bDone = batch->bFinal;
    MovePast(*batch, bQuick);
    return std::nullopt;
}

// The next batch begins where this one ends, with the containers open there.
void StreamReader::MovePast(Batch& batch, bool bQuick) {
    if (!bQuick) {
        if (!batch.bFinal) m_scan = std::move(m_scanAfter);
    } else {
        m_scan.nOffset = batch.nEnd;
        m_scan.open = std::move(batch.openAfter);
        m_scan.nDepth = m_scan.open.size();
    }
    m_nStart = batch.nEnd;
}

bool StreamReader::StartQueue() {
    if (!m_pQueue && !m_bQueueTried) {
        m_bQueueTried = true;
        const unsigned nThreads =
            m_options.nParseThreads == kParseThreadsOfMachine ? ParseThreadsForThisMachine() : m_options.nParseThreads;
        // Enough batches in hand that no worker waits while the parsed are walked.
        if (nThreads) m_pQueue = BatchParseQueue::Start(nThreads, 2 * std::size_t(nThreads) + 2, kReportParseOptions);
    }
    return m_pQueue != nullptr;
}

// Hands the batch on to a worker, reading on as if it parses; false when it
// is to be taken here (it ends the file, a NUL or a fault was met, or the
// workers refused it before).
bool StreamReader::HandOn(std::optional<Batch>& batch, bool bQuick) {
    if (m_bNextInSequence) {
        m_bNextInSequence = false;
        return false;
    }
    if (!batch || batch->bFinal || m_nFirstNul != kNoOffset || m_failure || !StartQueue()) return false;
    // The parsed batches are walked while the workers parse, the oldest
    // waited for when every job is in hand.
    for (Taken taken = Taken::Walked; taken == Taken::Walked && !m_pQueue->Empty();) {
        taken = TakeOldest(m_pQueue->Full());
        if (taken == Taken::ReadAgain) return true;  // this batch goes with those after the refused one
    }
    const std::size_t nPrefix = TagsLength(m_scan.open, 2);
    const std::size_t nSize = static_cast<std::size_t>(batch->nEnd - m_nStart);
    ParseJob& job = m_pQueue->NextToFill();
    char* const pBegin = job.Reserve(nPrefix + nSize + TagsLength(batch->openAfter, 3));
    if (!pBegin) return false;  // parsed here, where the memory fault is told
    std::memcpy(pBegin + nPrefix, At(m_nStart), nSize);
    WriteAncestorTags(pBegin, nSize, *batch);
    m_handedOn.push_back(HandedOnBatch{m_nStart, m_scan, batch->openAfter.empty()});
    m_pQueue->HandOn();
    MovePast(*batch, bQuick);
    return true;
}

// The oldest batch handed on walked, once parsed; a batch the worker's
// parser refused is read again here, from its start.
StreamReader::Taken StreamReader::TakeOldest(bool bWait) {
    ParseJob* const pJob = m_pQueue->Oldest(bWait);
    if (!pJob) return Taken::NotYet;
    const HandedOnBatch& batch = m_handedOn.front();
    if (!WalkParsed(pJob->document, pJob->parsed, !batch.scan.open.empty(), batch.bRootClosed)) {
        ReadAgainFrom(batch);
        return Taken::ReadAgain;
    }
    m_pQueue->HandBack();
    m_handedOn.pop_front();
    return Taken::Walked;
}

bool StreamReader::TakeAllHandedOn() {
    while (m_pQueue && !m_pQueue->Empty())
        if (TakeOldest(true) == Taken::ReadAgain) return false;
    return true;
}

// Back to the batch's start, as if nothing after it had been read: the
// batches after it are dropped, and what reading on found (a NUL, a fault,
// the end) is found again in turn.
void StreamReader::ReadAgainFrom(const HandedOnBatch& batch) {
    m_nStart = batch.nStart;
    m_scan = batch.scan;
    m_pQueue->DropAll();
    m_handedOn.clear();
    m_failure.reset();
    m_nFirstNul = kNoOffset;
    m_bNextInSequence = true;
    Reload();
}

ReportReadResult StreamReader::Read() {
    // The first bytes are checked for a wide encoding even when they hold a NUL.
    while (WindowEnd() < 4 && Fill()) {
    }
    if (m_failure) return *m_failure;
    // A UTF-16 report of a mark alone holds no byte of UTF-8, but it is not empty.
    m_bFromUtf16 = m_source.FromUtf16();
    if (WindowEnd() == 0 && !m_bFromUtf16) return Refusal(MakeReportReadFailure(ReportReadStatus::Empty));
    if (const char* pszWide = m_bFromUtf16 ? nullptr : WideEncodingName(At(0), m_nLength)) {
        ReportReadResult refusal = MakeReportReadFailure(ReportReadStatus::UnsupportedEncoding);
        refusal.pszEncoding = pszWide;
        return Refusal(refusal);
    }
    m_bByteOrderMark = m_nLength >= 3 && std::memcmp(At(0), "\xEF\xBB\xBF", 3) == 0;
    m_nStart = m_scan.nOffset = m_bByteOrderMark ? 3 : 0;
    for (bool bDone = false; !bDone;)
        if (std::optional<ReportReadResult> refusal = TakeBatch(bDone)) return *refusal;
    if (const ReportReadResult finished = m_source.Finish(); !finished) return finished;
    if (!m_bRootSeen) return MakeReportReadFailure(ReportReadStatus::NoRootElement);
    if (m_firstChild == FirstChild::Refused) return RootFirstChildFailure(m_refusedKind);
    return {};
}

// A refusal on what the bytes hold stands only if the bytes stood still.
ReportReadResult StreamReader::Refusal(const ReportReadResult& result) {
    if (const ReportReadResult finished = m_source.Finish(); !finished) return finished;
    return result;
}

ReportReadResult StreamReader::NotWellFormed(const pugi::xml_parse_result& parsed, std::size_t nPrefix) {
    const std::size_t nInBatch =
        static_cast<std::size_t>(parsed.offset) > nPrefix ? static_cast<std::size_t>(parsed.offset) - nPrefix : 0;
    ReportReadResult refusal = RefusalAt(ReportReadStatus::NotWellFormed, m_nStart + nInBatch);
    refusal.pszParserReason = parsed.description();
    return refusal;
}

// A refusal at the byte at nOffset, its line and column counted from the
// first byte again (the window holds only the end); without them the byte is told.
ReportReadResult StreamReader::RefusalAt(ReportReadStatus status, std::uint64_t nOffset) {
    ReportReadResult result = MakeReportReadFailure(status);
    result.nOffset = static_cast<std::size_t>(nOffset);
    if (!m_source.Seek(0)) return result;
    constexpr std::size_t kPiece = std::size_t(64) << 10;
    std::unique_ptr<char[]> pPiece(new char[kPiece]);
    std::uint64_t nAt = 0, nLine = 1, nLineStart = 0;
    while (nAt < nOffset) {
        const long nRead =
            m_source.ReadSome(pPiece.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, nOffset - nAt)));
        if (nRead <= 0) break;
        for (const char* p = pPiece.get();
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pPiece.get() + nRead - p))));
             ++p) {
            ++nLine;
            nLineStart = nAt + static_cast<std::uint64_t>(p - pPiece.get()) + 1;
        }
        nAt += static_cast<std::uint64_t>(nRead);
    }
    result.nLine = static_cast<std::size_t>(nLine);
    result.nColumn = static_cast<std::size_t>(std::min(nAt, nOffset) - nLineStart + 1);
    return result;
}

}  // namespace

ReportReadResult StreamReport(ReportByteSource& source, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount,
                              const ReportStreamOptions& options) {
    StreamReader reader(source, rowsFor, pnEntryCount, options);
    return reader.Read();
}

ReportReadResult StreamReportFile(const std::filesystem::path& path, const RowWriterSource& rowsFor,
                                  std::int32_t* pnEntryCount, const ReportStreamOptions& options) {
    ReportFileSource source;
    if (const ReportReadResult opened = source.Open(path); !opened) return opened;
    return StreamReport(source, rowsFor, pnEntryCount, options);
}

}  // namespace tarvex
