// UTF-16 reports are turned into UTF-8 before parsing, a piece at a time.

#include "reference/ReportDocument.h"
#include "report/ReportByteSource.h"
#include "report/ReportStream.h"
#include "text/Utf16.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <string>

namespace tarvex {
namespace {

// One whole file as bytes, and what transcoding it must give. Which of the last two fields counts
// depends on result.
struct Utf16Case {
    const char* pszName;
    std::string strBytes;  // the whole file
    Utf16Transcoding result;
    std::string strUtf8;       // when Done
    // Counted in bytes from the start of the file, the mark included.
    std::size_t nFaultOffset;  // when Invalid
};

void PrintTo(const Utf16Case& value, std::ostream* pStream) { *pStream << value.pszName; }

// The byte strings hold zeros, so each needs its explicit length. Without a mark, detection needs
// "<?" at the start; "<r" is not enough. The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
// U+1F600, four bytes in UTF-8. A surrogate with no partner is reported where it starts, at 4
// after the mark and one letter, but a file that ends too early is reported at its last byte: 5 of
// 6 bytes for a high surrogate, 4 of 5 for an odd byte.
const Utf16Case kUtf16Cases[] = {
    {"littleEndianMark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), Utf16Transcoding::Done, "<r/>", 0},
    {"bigEndianMark", std::string("\xFE\xFF\0<\0r\0/\0>", 10), Utf16Transcoding::Done, "<r/>", 0},
    {"littleEndianWithoutMark", std::string("<\0?\0x\0", 6), Utf16Transcoding::Done, "<?x", 0},
    {"bigEndianWithoutMark", std::string("\0<\0?\0x", 6), Utf16Transcoding::Done, "<?x", 0},
    {"twoAndThreeByteCharacters", std::string("\xFF\xFE\xE9\0\xAC\x20", 6), Utf16Transcoding::Done,
     "\xC3\xA9\xE2\x82\xAC", 0},
    {"surrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Utf16Transcoding::Done, "\xF0\x9F\x98\x80", 0},
    {"asciiBetweenWideCharacters", std::string("\xFE\xFF\0a\0\xE9\0z\xD8\x3D\xDE\x00\0x", 14), Utf16Transcoding::Done,
     "a\xC3\xA9z\xF0\x9F\x98\x80x", 0},
    {"loneLowSurrogate", std::string("\xFF\xFEx\0\x00\xDEy\0", 8), Utf16Transcoding::Invalid, "", 4},
    {"highSurrogateWithoutLow", std::string("\xFF\xFEx\0\x3D\xD8y\0", 8), Utf16Transcoding::Invalid, "", 4},
    {"highSurrogateAtTheEnd", std::string("\xFF\xFEx\0\x3D\xD8", 6), Utf16Transcoding::Invalid, "", 5},
    {"oddByteAtTheEnd", std::string("\xFF\xFEx\0y", 5), Utf16Transcoding::Invalid, "", 4},
    {"utf8IsLeftAlone", "<r/>", Utf16Transcoding::NotUtf16, "", 0},
    {"utf32MarkIsNoUtf16", std::string("\xFF\xFE\0\0<\0\0\0", 8), Utf16Transcoding::NotUtf16, "", 0},
    {"utf16WithoutMarkOrDeclarationIsNotDetected", std::string("<\0r\0", 4), Utf16Transcoding::NotUtf16, "", 0},
};

class Utf16Transcode : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Transcode, GivesUtf8OrWhereItBreaks) {
    const Utf16Case& c = GetParam();
    std::string strUtf8;
    std::size_t nFault = 0;
    // The output text is compared just for Done and the offset just for Invalid; in the other
    // results neither is looked at.
    EXPECT_EQ(TranscodeUtf16Document(c.strBytes, strUtf8, nFault), c.result);
    if (c.result == Utf16Transcoding::Done) {
        EXPECT_EQ(strUtf8, c.strUtf8);
    }
    if (c.result == Utf16Transcoding::Invalid) {
        EXPECT_EQ(nFault, c.nFaultOffset);
    }
}

// The same text and the same fault however the file is cut into two pieces.
TEST_P(Utf16Transcode, EveryCutIntoTwoPiecesGivesTheSame) {
    const Utf16Case& c = GetParam();
    const std::optional<Utf16Start> start = DetectUtf16(c.strBytes);
    if (!start) return;  // nothing is transcoded
    // The transcoder is told the byte order and expects text alone, so the mark is cut off first.
    const std::string strText = c.strBytes.substr(start->nMarkLength);
    // Both ends are included, so an empty first piece and an empty second piece are tried as well.
    // Odd cuts fall inside a code unit.
    for (std::size_t nCut = 0; nCut <= strText.size(); ++nCut) {
        Utf16ToUtf8 transcoder(start->order);
        std::string strUtf8;
        // The chain stops at the first failure, so nothing is fed after a fault and FaultOffset
        // still tells of that one. Finish adds the check that the text does not end inside a
        // character.
        const bool bWhole = transcoder.Append(strText.substr(0, nCut), strUtf8) &&
                            transcoder.Append(strText.substr(nCut), strUtf8) && transcoder.Finish();
        EXPECT_EQ(bWhole, c.result == Utf16Transcoding::Done) << "cut at " << nCut;
        if (c.result == Utf16Transcoding::Done) {
            EXPECT_EQ(strUtf8, c.strUtf8) << "cut at " << nCut;
        }
        // A fault at the last byte is the end's, which Finish tells.
        if (c.result == Utf16Transcoding::Invalid && c.nFaultOffset + 1 < c.strBytes.size()) {
            // FaultOffset counts from after the mark, so the mark's length is added: for
            // loneLowSurrogate 2 + 2 = 4.
            EXPECT_EQ(start->nMarkLength + transcoder.FaultOffset(), c.nFaultOffset) << "cut at " << nCut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf16Transcode, testing::ValuesIn(kUtf16Cases),
                         [](const auto& info) { return std::string(info.param.pszName); });

TEST(Utf16ToUtf8, PiecesMaySplitACodeUnitOrASurrogatePair) {
    // "é😀" in UTF-16 LE, fed one byte at a time.
    const std::string strBytes("\xE9\0\x3D\xD8\x00\xDE", 6);
    Utf16ToUtf8 transcoder(Utf16ByteOrder::LittleEndian);
    std::string strUtf8;
    // A character is whole after the second byte and after the sixth.
    const bool kWhole[] = {false, true, false, false, false, true};
    for (std::size_t i = 0; i < strBytes.size(); ++i) {
        EXPECT_TRUE(transcoder.Append(strBytes.substr(i, 1), strUtf8));
        // Finish is asked after each byte and feeding goes on, so it must report the state without
        // changing it.
        EXPECT_EQ(transcoder.Finish(), kWhole[i]) << "after byte " << i + 1;
    }
    EXPECT_EQ(strUtf8, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(transcoder.Finish());
}

TEST(Utf16Report, ParseFaultIsPlacedInTheTextItHolds) {
    // Line 2, column 6 of the text (the "/b"), not of its UTF-16 bytes.
    const std::string strText = "<r>\n<a></b></r>";
    std::string strBytes = "\xFF\xFE";
    // The low byte comes first and the high byte is zero, which is right for ASCII text like this
    // one.
    for (char ch : strText) strBytes += std::string{ch, '\0'};
    ReportDocument document;
    const ReportReadResult result = document.LoadBytes(strBytes.data(), strBytes.size());
    EXPECT_EQ(result.status, ReportReadStatus::NotWellFormed);
    EXPECT_EQ(result.nLine, 2u);
    EXPECT_EQ(result.nColumn, 6u);
}

// Reads what the source has from where it is, in reads of nRead bytes.
std::string ReadRest(ReportByteSource& source, std::size_t nRead) {
    // The loop ends at 0 as well as at a negative count, so a source that breaks gives the text
    // before the fault. Callers learn of the fault from Finish.
    std::string strOut;
    std::string strPiece(nRead, '\0');
    for (long nGot; (nGot = source.ReadSome(&strPiece[0], nRead)) > 0;)
        strOut.append(strPiece, 0, static_cast<std::size_t>(nGot));
    return strOut;
}

// Three megabytes of UTF-16 with every length of UTF-8 character, broken by
// a lone surrogate near the end, or by an odd last byte.
std::string LongUtf16WithAFault(std::string& strUtf8Before, bool bOddLastByte) {
    // strUtf8Before is appended to, so it must come in empty. It ends up with the text before the
    // fault.
    std::string strBytes = "\xFF\xFE";
    // Twelve bytes of UTF-16 become eleven of UTF-8, with characters of 1, 2, 3, 4 and 1 bytes, so
    // offsets in the file and in the text drift apart.
    const std::string strUnits("x\0\xE9\0\xAC\x20\x3D\xD8\x00\xDE\n\0", 12);
    const std::string strUtf8 = "x\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n";
    // Stops after 262144 rounds, with 3145730 bytes of UTF-16 and 2883584 of UTF-8.
    while (strBytes.size() < (std::size_t(3) << 20)) {
        strBytes += strUnits;
        strUtf8Before += strUtf8;
    }
    // The lone low surrogate is followed by more good text, so its fault lies inside the file; the
    // odd byte is a fault of the end.
    strBytes += bOddLastByte ? std::string("x") : std::string("\x00\xDC", 2) + strUnits;
    return strBytes;
}

class Utf16Source : public testing::TestWithParam<bool> {};

TEST_P(Utf16Source, SeeksBackAndOnAsTheWholeTranscodingReads) {
    std::string strUtf8;
    const std::string strBytes = LongUtf16WithAFault(strUtf8, GetParam());
    std::string strWhole;
    std::size_t nFault = 0;
    // Gives the fault offset that the piecewise source has to match at the end of the test.
    ASSERT_EQ(TranscodeUtf16Document(strBytes, strWhole, nFault), Utf16Transcoding::Invalid);
    MemoryByteSource memory(strBytes.data(), strBytes.size(), 7);
    Utf16TranscodingSource source(memory);
    EXPECT_EQ(ReadRest(source, 4093), strUtf8);
    EXPECT_TRUE(source.FromUtf16());
    // Back to places before, between and after the places a seek starts from.
    const std::uint64_t nSize = strUtf8.size();
    // Each read runs to the end, so the seeks go back from there, apart from the one to nSize.
    // Offsets count UTF-8 bytes and need not begin a character: 1500000 is 7 past a multiple of
    // 11, the second byte of the four-byte character.
    for (const std::uint64_t nOffset :
         {nSize - 5000, std::uint64_t(1), std::uint64_t(1500000), std::uint64_t(0), nSize, std::uint64_t(1048577)}) {
        ASSERT_TRUE(source.Seek(nOffset)) << nOffset;
        EXPECT_EQ(ReadRest(source, 65536), strUtf8.substr(static_cast<std::size_t>(nOffset))) << nOffset;
    }
    // The end itself is a valid place, as the loop showed; one byte further is refused.
    EXPECT_FALSE(source.Seek(strUtf8.size() + 1));
    ASSERT_TRUE(source.Seek(12345));
    // Called from the middle of the text, Finish must still find the fault near the end and give
    // its place in the file's bytes, not in the UTF-8 text.
    const ReportReadResult finished = source.Finish();
    EXPECT_EQ(finished.status, ReportReadStatus::InvalidUtf16);
    EXPECT_EQ(finished.nOffset, nFault);
}

INSTANTIATE_TEST_SUITE_P(Faults, Utf16Source, testing::Bool(),
                         [](const auto& info) { return info.param ? "oddLastByte" : "loneSurrogate"; });

TEST(Utf16PassingSource, PassesOtherBytesThroughAndSeeksInThem) {
    // Already UTF-8, so seek offsets are plain offsets in these bytes.
    const std::string strBytes = "<r>\xC3\xA9</r>";
    MemoryByteSource memory(strBytes.data(), strBytes.size(), 1);
    Utf16TranscodingSource source(memory);
    EXPECT_EQ(ReadRest(source, 3), strBytes);
    EXPECT_FALSE(source.FromUtf16());
    ASSERT_TRUE(source.Seek(2));
    EXPECT_EQ(ReadRest(source, 5), strBytes.substr(2));
    EXPECT_TRUE(source.Finish());
}

// Bytes in memory whose reads past the first nGood run out of memory, as the
// transcoder's own allocations do when the system has none left.
class MemoryRunsOutSource final : public ReportByteSource {
public:
    MemoryRunsOutSource(const std::string& strBytes, std::size_t nGood) : m_strBytes(strBytes), m_nGood(nGood) {}
    long ReadSome(char* pTo, std::size_t nRoom) override {
        // Throws instead of returning an error, so the exception starts inside the reader's own
        // call.
        if (m_nAt >= m_nGood) throw std::bad_alloc();
        // A read that would cross nGood is cut short there and the next one throws. With nGood 10,
        // 8 bytes read and room for 4, it gives 2.
        const std::size_t nCount = std::min({nRoom, m_strBytes.size() - m_nAt, m_nGood - m_nAt});
        m_strBytes.copy(pTo, nCount, m_nAt);
        m_nAt += nCount;
        return static_cast<long>(nCount);
    }
    bool Seek(std::uint64_t nOffset) override {
        m_nAt = static_cast<std::size_t>(nOffset);
        return true;
    }

private:
    // A reference, not a copy: the string must outlive the source, so no temporary may be passed
    // in.
    const std::string& m_strBytes;
    std::size_t m_nGood;
    std::size_t m_nAt = 0;
};

// Told as the reader's other memory faults are, whatever the encoding.
TEST(Utf16Report, MemoryRunningOutInTheMiddleIsTheReadersMemoryFault) {
    std::string strText = "<?xml version=\"1.0\"?>\n<r>\n";
    while (strText.size() < (std::size_t(3) << 20)) strText += "<a>x\xC3\xA9</a>\n";
    strText += "</r>\n";
    std::string strUtf16 = "\xFF\xFE";
    // Transcodes by hand, independent of the code under test. C3 A9 is the one sequence in the
    // text that is not ASCII; it becomes the unit E9 00, and the extra step skips its second byte.
    for (std::size_t nPos = 0; nPos < strText.size(); ++nPos) {
        if (strText[nPos] == '\xC3') {
            strUtf16 += std::string("\xE9\0", 2);
            ++nPos;
        } else {
            strUtf16 += std::string{strText[nPos], '\0'};
        }
    }
    for (const std::string* pBytes : {&strUtf16, &strText}) {
        SCOPED_TRACE(pBytes == &strUtf16 ? "UTF-16" : "UTF-8");
        // Half of the bytes can be read, so memory runs out when parsing is well under way, not at
        // the first read.
        MemoryRunsOutSource source(*pBytes, pBytes->size() / 2);
        // The bad_alloc must come back as a status. If it left StreamReport, the test would fail
        // with an exception.
        const ReportReadResult result = StreamReport(
            source, [](const ReportDeclaration&) { return ReportRowTarget{}; }, nullptr);
        EXPECT_EQ(result.status, ReportReadStatus::OutOfMemory);
        EXPECT_EQ(result.Description(), "there is not enough memory to load it");
    }
}

}  // namespace
}  // namespace tarvex
