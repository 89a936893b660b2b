// UTF-16 reports are turned into UTF-8 before parsing, a piece at a time.

#include "report/ReportDocument.h"
#include "report/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvex {
namespace {

struct Utf16Case {
    const char* pszName;
    std::string strBytes;  // the whole file
    Utf16Transcoding result;
    std::string strUtf8;       // when Done
    std::size_t nFaultOffset;  // when Invalid
};

void PrintTo(const Utf16Case& value, std::ostream* pStream) { *pStream << value.pszName; }

const Utf16Case kUtf16Cases[] = {
    {"littleEndianMark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), Utf16Transcoding::Done, "<r/>", 0},
    {"bigEndianMark", std::string("\xFE\xFF\0<\0r\0/\0>", 10), Utf16Transcoding::Done, "<r/>", 0},
    {"littleEndianWithoutMark", std::string("<\0?\0x\0", 6), Utf16Transcoding::Done, "<?x", 0},
    {"bigEndianWithoutMark", std::string("\0<\0?\0x", 6), Utf16Transcoding::Done, "<?x", 0},
    {"twoAndThreeByteCharacters", std::string("\xFF\xFE\xE9\0\xAC\x20", 6), Utf16Transcoding::Done,
     "\xC3\xA9\xE2\x82\xAC", 0},
    {"surrogatePair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), Utf16Transcoding::Done, "\xF0\x9F\x98\x80", 0},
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
    EXPECT_EQ(TranscodeUtf16Document(c.strBytes, strUtf8, nFault), c.result);
    if (c.result == Utf16Transcoding::Done) {
        EXPECT_EQ(strUtf8, c.strUtf8);
    }
    if (c.result == Utf16Transcoding::Invalid) {
        EXPECT_EQ(nFault, c.nFaultOffset);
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
        EXPECT_EQ(transcoder.Finish(), kWhole[i]) << "after byte " << i + 1;
    }
    EXPECT_EQ(strUtf8, "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_TRUE(transcoder.Finish());
}

TEST(Utf16Report, ParseFaultIsPlacedInTheTextItHolds) {
    // Line 2, column 6 of the text (the "/b"), not of its UTF-16 bytes.
    const std::string strText = "<r>\n<a></b></r>";
    std::string strBytes = "\xFF\xFE";
    for (char ch : strText) strBytes += std::string{ch, '\0'};
    ReportDocument document;
    const ReportReadResult result = document.LoadBytes(strBytes.data(), strBytes.size());
    EXPECT_EQ(result.status, ReportReadStatus::NotWellFormed);
    EXPECT_EQ(result.nLine, 2u);
    EXPECT_EQ(result.nColumn, 6u);
}

}  // namespace
}  // namespace tarvex
