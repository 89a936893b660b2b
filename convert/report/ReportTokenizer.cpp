#include "report/ReportTokenizer.h"

#include <cstring>

namespace tarvex {
namespace {

// The longest start that tells markup apart: "<![CDATA[".
constexpr std::size_t kLongestMarkupStart = 9;

bool IsXmlSpace(char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

// Where the scan of one markup token stands: its bytes from its '<' to the
// end of the bytes at hand.
struct MarkupAt {
    ScanState& state;
    const ScanBytes& bytes;
    const char* p;     // the token's '<'
    const char* pEnd;  // the end of the bytes at hand

    std::uint64_t OffsetOf(const char* pAt) const {
        return bytes.nBase + static_cast<std::uint64_t>(pAt - bytes.pData);
    }
    // The token ends nLength bytes past pFound; without pFound it runs past
    // the bytes at hand, or past the file's end.
    ScanStep FinishAt(const char* pFound, std::size_t nLength) const {
        if (!pFound) return bytes.bEnd ? ScanStep::Lost : ScanStep::NeedMore;
        state.nOffset = OffsetOf(pFound + nLength);
        state.bAfterTag = true;
        return ScanStep::Token;
    }
};

// The quote's match, from the byte past the opening one; null when it is not at hand.
const char* SkipQuoted(const char* pQuote, const char* pEnd) {
    return static_cast<const char*>(std::memchr(pQuote + 1, *pQuote, static_cast<std::size_t>(pEnd - pQuote - 1)));
}

// A document type: its internal subset may hold '>' in brackets, quotes and
// comments.
ScanStep ScanDocumentType(const MarkupAt& at) {
    int nBrackets = 0;
    for (const char* q = at.p + 2; q < at.pEnd; ++q) {
        if (*q == '"' || *q == '\'') {
            q = SkipQuoted(q, at.pEnd);
            if (!q) break;
        } else if (*q == '[') {
            ++nBrackets;
        } else if (*q == ']') {
            --nBrackets;
        } else if (*q == '<' && std::string_view(q, static_cast<std::size_t>(at.pEnd - q)).substr(0, 4) == "<!--") {
            q = FindBytes(q + 4, at.pEnd, "-->");
            if (!q) break;
            q += 2;
        } else if (*q == '>' && nBrackets <= 0) {
            return at.FinishAt(q, 1);
        }
    }
    return at.FinishAt(nullptr, 0);
}

// A start tag opens an element, which is a container when only containers
// are open around it and it may hold batched children.
void OpenElement(ScanState& state, std::string_view strName) {
    const bool bContainer =
        state.nDepth == state.open.size() &&
        (state.nDepth == 0 ? !state.bRootSeen : state.nDepth < kContainerLevels && strName == kAreaPairName);
    if (bContainer) state.open.emplace_back(strName);
    if (state.nDepth == 0) state.bRootSeen = true;
    ++state.nDepth;
}

// A start, end or empty tag.
ScanStep ScanTag(const MarkupAt& at) {
    const bool bEndTag = at.pEnd - at.p > 1 && at.p[1] == '/';
    const char* const pName = at.p + (bEndTag ? 2 : 1);
    const char* q = pName;
    while (q < at.pEnd && *q != '>' && *q != '/' && !IsXmlSpace(*q)) ++q;
    const std::string_view strName(pName, static_cast<std::size_t>(q - pName));
    // Attribute values may hold '>'.
    for (; q < at.pEnd && *q != '>'; ++q) {
        if (*q == '"' || *q == '\'') {
            q = SkipQuoted(q, at.pEnd);
            if (!q) return at.FinishAt(nullptr, 0);
        }
    }
    if (q >= at.pEnd) return at.FinishAt(nullptr, 0);
    ScanState& state = at.state;
    if (strName.empty()) return ScanStep::Lost;
    if (bEndTag) {
        if (state.nDepth == 0) return ScanStep::Lost;
        if (--state.nDepth < state.open.size()) state.open.pop_back();
    } else if (q[-1] != '/') {
        OpenElement(state, strName);
    } else if (state.nDepth == 0) {
        state.bRootSeen = true;
    }
    return at.FinishAt(q, 1);
}

ScanStep ScanMarkup(const MarkupAt& at) {
    const std::size_t nAvailable = static_cast<std::size_t>(at.pEnd - at.p);
    // Until its start is at hand a token might be any of them.
    if (nAvailable < kLongestMarkupStart && !at.bytes.bEnd) return ScanStep::NeedMore;
    const std::string_view strAt(at.p, nAvailable);
    if (strAt.substr(0, 4) == "<!--") return at.FinishAt(FindBytes(at.p + 4, at.pEnd, "-->"), 3);
    if (strAt.substr(0, 9) == "<![CDATA[") return at.FinishAt(FindBytes(at.p + 9, at.pEnd, "]]>"), 3);
    if (strAt.substr(0, 2) == "<?") return at.FinishAt(FindBytes(at.p + 2, at.pEnd, "?>"), 2);
    if (strAt.substr(0, 2) == "<!") return ScanDocumentType(at);
    return ScanTag(at);
}

}  // namespace

const char* FindBytes(const char* p, const char* pEnd, std::string_view strNeedle) {
    while (static_cast<std::size_t>(pEnd - p) >= strNeedle.size()) {
        p = static_cast<const char*>(std::memchr(p, strNeedle[0], static_cast<std::size_t>(pEnd - p)));
        if (!p || static_cast<std::size_t>(pEnd - p) < strNeedle.size()) return nullptr;
        if (std::memcmp(p, strNeedle.data(), strNeedle.size()) == 0) return p;
        ++p;
    }
    return nullptr;
}

ScanStep ScanToken(ScanState& state, const ScanBytes& bytes) {
    const char* const p = bytes.pData + (state.nOffset - bytes.nBase);
    const char* const pEnd = bytes.pData + bytes.nLength;
    if (*p == '<') return ScanMarkup(MarkupAt{state, bytes, p, pEnd});
    // A text runs to the next '<'.
    const char* const pTag = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(pEnd - p)));
    state.nOffset = bytes.nBase + static_cast<std::uint64_t>((pTag ? pTag : pEnd) - bytes.pData);
    state.bAfterTag = false;
    return pTag ? ScanStep::Token : ScanStep::NeedMore;
}

}  // namespace tarvex
