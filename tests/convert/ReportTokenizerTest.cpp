// The stream reader's tokenizer on its own: every kind of token it follows,
// cut by the window's end after each of its bytes. A cut token must be asked
// to wait for more bytes (or, at the file's end, be given up on), never read
// as something it is not; once whole it reads as it does with the file
// around it.

#include "report/ReportTokenizer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Where the token lies in the file, so that offsets are not counted from 0.
constexpr std::uint64_t kWindowBase = 70000;
// Bytes of the window before the token.
const std::string kBefore = "<x>abc";
// What follows the token: enough bytes that a short tag is told apart.
const std::string kAfter = "<next attr='1'/>";

struct TokenCase {
    const char* pszName;
    std::string strToken;
    std::size_t nDepth;             // open elements before it
    std::vector<std::string> open;  // open containers before it
    bool bRootSeen;
    // After it.
    std::size_t nDepthAfter;
    std::vector<std::string> openAfter;
    bool bRootSeenAfter;
    bool bAfterTag;
};

void PrintTo(const TokenCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const std::vector<std::string> kRoot = {"r"};
const std::vector<std::string> kRootAndPair = {"r", "FormattedAreaPair"};
const std::vector<std::string> kNone = {};

const TokenCase kTokens[] = {
    {"rootStartTag", "<r>", 0, kNone, false, 1, kRoot, true, true},
    {"rootStartTagWithAttributes", "<report a=\">\" b='/>'>", 0, kNone, false, 1, {"report"}, true, true},
    {"rootEmptyTag", "<r/>", 0, kNone, false, 0, kNone, true, true},
    {"secondTopLevelElementIsNoContainer", "<s>", 0, kNone, true, 1, kNone, true, true},
    {"pairStartTagOpensAContainer", "<FormattedAreaPair>", 1, kRoot, true, 2, kRootAndPair, true, true},
    {"pairStartTagWithBlank", "<FormattedAreaPair id='7' >", 1, kRoot, true, 2, kRootAndPair, true, true},
    {"otherStartTagInARoot", "<FormattedArea>", 1, kRoot, true, 2, kRoot, true, true},
    {"pairInsideAnotherElement", "<FormattedAreaPair>", 2, kRoot, true, 3, kRoot, true, true},
    {"pairEndTagClosesAContainer", "</FormattedAreaPair>", 2, kRootAndPair, true, 1, kRoot, true, true},
    {"endTagWithBlank", "</FormattedAreaPair\n>", 2, kRootAndPair, true, 1, kRoot, true, true},
    {"endTagOfAnOtherElement", "</Value>", 3, kRootAndPair, true, 2, kRootAndPair, true, true},
    {"emptyTagWithQuotedSlashAndGreater", "<Value a=\"/>\" b='>'/>", 2, kRootAndPair, true, 2, kRootAndPair, true,
     true},
    {"comment", "<!-- </FormattedAreaPair> > -->", 1, kRoot, true, 1, kRoot, true, true},
    {"cdata", "<![CDATA[ </FormattedAreaPair> > ]] ]]>", 2, kRootAndPair, true, 2, kRootAndPair, true, true},
    {"shortCdata", "<![CDATA[]]>", 1, kRoot, true, 1, kRoot, true, true},
    {"processingInstruction", "<?pi a > b ?>", 1, kRoot, true, 1, kRoot, true, true},
    {"declaration", "<?xml version=\"1.0\" encoding='ISO-8859-1'?>", 0, kNone, false, 0, kNone, false, true},
    {"documentType", "<!DOCTYPE r>", 0, kNone, false, 0, kNone, false, true},
    {"documentTypeWithSubset", "<!DOCTYPE r [ <!ELEMENT r ANY> <!-- ] > --> <!ENTITY e \"]>\"> ]>", 0, kNone, false, 0,
     kNone, false, true},
    {"text", "a > b &amp; c\n", 1, kRoot, true, 1, kRoot, true, false},
};

ScanState StateBefore(const TokenCase& token) {
    ScanState state;
    state.nOffset = kWindowBase + kBefore.size();
    state.nDepth = token.nDepth;
    state.open = token.open;
    state.bRootSeen = token.bRootSeen;
    state.bAfterTag = token.strToken[0] != '<';  // the opposite of what it leaves
    return state;
}

ScanBytes WindowOf(const std::string& strWindow, std::size_t nLength, bool bEnd) {
    return ScanBytes{strWindow.data(), kWindowBase, nLength, bEnd};
}

void ExpectSameState(const ScanState& actual, const ScanState& expected, const std::string& strWhere) {
    EXPECT_EQ(actual.nOffset, expected.nOffset) << strWhere;
    EXPECT_EQ(actual.nDepth, expected.nDepth) << strWhere;
    EXPECT_EQ(actual.open, expected.open) << strWhere;
    EXPECT_EQ(actual.bRootSeen, expected.bRootSeen) << strWhere;
    EXPECT_EQ(actual.bAfterTag, expected.bAfterTag) << strWhere;
}

// The token with the file around it: read whole, to its last byte.
ScanState ReadWhole(const TokenCase& token) {
    const std::string strWindow = kBefore + token.strToken + kAfter;
    ScanState state = StateBefore(token);
    EXPECT_EQ(ScanToken(state, WindowOf(strWindow, strWindow.size(), false)), ScanStep::Token);
    return state;
}

class TokenAtEveryCut : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenAtEveryCut, ReadsWholeAsWritten) {
    const TokenCase& token = GetParam();
    ScanState expected = StateBefore(token);
    expected.nOffset += token.strToken.size();
    expected.nDepth = token.nDepthAfter;
    expected.open = token.openAfter;
    expected.bRootSeen = token.bRootSeenAfter;
    expected.bAfterTag = token.bAfterTag;
    ExpectSameState(ReadWhole(token), expected, "read whole");
}

// The window ends after each byte of the token and of what follows it: the
// token waits for more bytes (a markup token untouched, a text read up to
// the window's end, to be read on from there), or reads as it does whole.
TEST_P(TokenAtEveryCut, WaitsForMoreWhereverTheWindowEnds) {
    const TokenCase& token = GetParam();
    const ScanState whole = ReadWhole(token);
    const std::string strWindow = kBefore + token.strToken + kAfter;
    const bool bText = token.strToken[0] != '<';
    for (std::size_t nCut = kBefore.size() + 1; nCut < strWindow.size(); ++nCut) {
        const std::string strWhere = "window cut after byte " + std::to_string(nCut - kBefore.size()) + " of the token";
        ScanState state = StateBefore(token);
        const ScanStep step = ScanToken(state, WindowOf(strWindow, nCut, false));
        if (nCut < kBefore.size() + token.strToken.size()) {
            ASSERT_EQ(step, ScanStep::NeedMore) << strWhere;
        }
        if (step == ScanStep::Token) {
            ExpectSameState(state, whole, strWhere);
        } else if (step == ScanStep::NeedMore && bText) {
            // Read on from the window's end, with the rest at hand, unless
            // that is where the text ends.
            EXPECT_EQ(state.nOffset, kWindowBase + nCut) << strWhere;
            if (state.nOffset < whole.nOffset) {
                ASSERT_EQ(ScanToken(state, WindowOf(strWindow, strWindow.size(), false)), ScanStep::Token) << strWhere;
            }
            ExpectSameState(state, whole, strWhere);
        } else {
            ASSERT_EQ(step, ScanStep::NeedMore) << strWhere;
            ExpectSameState(state, StateBefore(token), strWhere);
        }
    }
}

// The file ends after each byte of the token: a markup token cut short is
// given up on, for the parser to refuse; a whole one reads as it does with
// bytes after it.
TEST_P(TokenAtEveryCut, IsGivenUpOnOnlyWhenTheFileCutsItShort) {
    const TokenCase& token = GetParam();
    const std::string strWindow = kBefore + token.strToken;
    const bool bText = token.strToken[0] != '<';
    for (std::size_t nCut = kBefore.size() + 1; nCut <= strWindow.size(); ++nCut) {
        const std::string strWhere = "file cut after byte " + std::to_string(nCut - kBefore.size()) + " of the token";
        ScanState state = StateBefore(token);
        const ScanStep step = ScanToken(state, WindowOf(strWindow, nCut, true));
        if (bText) {
            EXPECT_EQ(step, ScanStep::NeedMore) << strWhere;  // a text runs to the file's end
            EXPECT_EQ(state.nOffset, kWindowBase + nCut) << strWhere;
        } else if (nCut < strWindow.size()) {
            EXPECT_EQ(step, ScanStep::Lost) << strWhere;
        } else {
            ASSERT_EQ(step, ScanStep::Token) << strWhere;
            ExpectSameState(state, ReadWhole(token), strWhere);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ReportTokenizer, TokenAtEveryCut, testing::ValuesIn(kTokens),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Markup the scanner cannot follow: the parser, given the rest, says why.
TEST(ReportTokenizer, GivesUpOnWhatNoWellFormedReportHolds) {
    for (const char* pszToken : {"< r>", "</>", "<>"}) {
        const std::string strWindow = std::string(pszToken) + kAfter;
        ScanState state;
        state.nOffset = kWindowBase;
        state.nDepth = 1;
        state.open = kRoot;
        EXPECT_EQ(ScanToken(state, WindowOf(strWindow, strWindow.size(), false)), ScanStep::Lost) << pszToken;
    }
    const std::string strEndAtTop = "</r>" + kAfter;
    ScanState state;
    state.nOffset = kWindowBase;
    EXPECT_EQ(ScanToken(state, WindowOf(strEndAtTop, strEndAtTop.size(), false)), ScanStep::Lost);
}

}  // namespace
}  // namespace tarvex
