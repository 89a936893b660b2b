#pragma once
// Follows a report's markup token by token without parsing it, so that the
// stream reader knows which elements are open at a place and can end a batch
// there: a text, a comment, CDATA, a processing instruction, a document type,
// a start, end or empty tag. It reads well-formed markup as the parser does;
// where it cannot follow the bytes it says so, and the parser, given the rest
// of the file, says what is wrong.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex {

// The elements whose children are batched: the root and the pairs of the
// first five levels. The sixth level and everything else is read whole.
constexpr std::string_view kAreaPairName = "FormattedAreaPair";
constexpr std::size_t kContainerLevels = 6;

// What the scanner knows at a place between two tokens: the open elements,
// and which of them (all, at a place where a batch may end) are the
// containers whose children are batched.
struct ScanState {
    std::uint64_t nOffset = 0;      // file offset of the next token
    std::size_t nDepth = 0;         // open elements
    std::vector<std::string> open;  // the open containers, outermost first
    bool bRootSeen = false;         // a top-level element has begun
    bool bAfterTag = false;         // the last token was markup, not text
};

enum class ScanStep {
    Token,     // one token read; nOffset is past it
    NeedMore,  // the token runs past the bytes at hand; a text is read up to their end
    Lost,      // a token the scanner cannot follow: the parser will say what is wrong
};

// The bytes at hand: nLength bytes from file offset nBase, the last of the
// file when bEnd.
struct ScanBytes {
    const char* pData = nullptr;
    std::uint64_t nBase = 0;
    std::size_t nLength = 0;
    bool bEnd = false;
};

// Reads the token at state.nOffset, which lies inside bytes, and moves state
// past it. NeedMore leaves a markup token's state as it was, so that it is
// read again from its start once more bytes are at hand.
ScanStep ScanToken(ScanState& state, const ScanBytes& bytes);

// The first occurrence of strNeedle in [p, pEnd), or null.
const char* FindBytes(const char* p, const char* pEnd, std::string_view strNeedle);

}  // namespace tarvex
