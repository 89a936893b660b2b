// The stream reader against the whole-document reader: for every input, cut
// every way, the same status, the same words of a refusal, and on success
// the same rows, count and character set.
//
// TARVEX_STREAM_CAMPAIGN=N multiplies the number of random documents and
// mutants by N (a longer campaign than ./test runs).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "RandomDocuments.h"
#include "StreamCases.h"
#include "TestSupport.h"
#include "reference/ReportDocument.h"
#include "report/ReportByteSource.h"
#include "report/ReportReader.h"
#include "report/ReportStream.h"
#include "text/EightBitCharset.h"

namespace tarvex::test {
namespace {

std::size_t CampaignFactor() {
    const char* pszFactor = std::getenv("TARVEX_STREAM_CAMPAIGN");
    const long nFactor = pszFactor ? std::strtol(pszFactor, nullptr, 10) : 1;
    // Unset, not a number (strtol gives 0), zero and negative all mean the normal run, so a
    // mistyped variable cannot reduce the tests to nothing.
    return nFactor > 0 ? static_cast<std::size_t>(nFactor) : 1;
}

// The iteration order is up to the file system, so the number of an input may differ between
// machines. A folder that does not exist makes the iterator throw, which fails the test rather
// than passing it with fewer inputs.
std::vector<std::string> ReadFolder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        // An empty file sets the fail bit of the string stream but still yields an empty string,
        // so it is kept as an empty input.
        bytes << file.rdbuf();
        files.push_back(bytes.str());
    }
    return files;
}

// UTF-8 (a byte that is not UTF-8 taken as the character of its value) in
// UTF-16 of either order, after a mark when asked.
std::string ToUtf16(const std::string& strUtf8, bool bBigEndian, bool bMark) {
    std::u16string strUnits;
    // Added as a character, not as bytes, so the loop at the end writes it as FF FE or FE FF to
    // match the byte order. A UTF-8 mark at the start of the text decodes to the same character;
    // asking for a mark as well gives two.
    if (bMark) strUnits += u'\xFEFF';
    for (std::size_t i = 0; i < strUtf8.size();) {
        const unsigned char ch = static_cast<unsigned char>(strUtf8[i]);
        // The lead byte alone gives the length. A stray continuation byte (80 to BF) counts as
        // length 1, and a sequence that would run past the end is taken byte by byte, so the loop
        // does not read beyond the string.
        const std::size_t nLength = ch < 0xC0 ? 1 : ch < 0xE0 ? 2 : ch < 0xF0 ? 3 : 4;
        if (ch < 0x80 || nLength == 1 || i + nLength > strUtf8.size()) {
            strUnits += char16_t(ch);
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead byte: five for length 2, four for 3, three
        // for 4. For C3 A9 that is 3, then (3 << 6) | 0x29 = 0xE9.
        char32_t nCodePoint = ch & (0x3F >> (nLength - 1));
        for (std::size_t k = 1; k < nLength; ++k) nCodePoint = (nCodePoint << 6) | (strUtf8[i + k] & 0x3F);
        // Characters beyond one unit become a surrogate pair: for 0x1F600 the rest is 0xF600, its
        // upper bits 0x3D give D83D and its lower ten, 0x200, give DE00.
        if (nCodePoint >= 0x10000) {
            strUnits += char16_t(0xD800 + ((nCodePoint - 0x10000) >> 10));
            strUnits += char16_t(0xDC00 + ((nCodePoint - 0x10000) & 0x3FF));
        } else {
            strUnits += char16_t(nCodePoint);
        }
        i += nLength;
    }
    std::string strBytes;
    for (const char16_t nUnit : strUnits) {
        const char chHigh = static_cast<char>(nUnit >> 8), chLow = static_cast<char>(nUnit & 0xFF);
        strBytes += bBigEndian ? chHigh : chLow;
        strBytes += bBigEndian ? chLow : chHigh;
    }
    return strBytes;
}

// Every input of the project: its test data, the fuzzer's seeds and kept
// crashes, and the examples.
std::vector<std::string> ProjectInputs() {
    std::vector<std::string> inputs;
    for (const char* pszFolder : {"tests/data", "fuzz/corpus", "examples"}) {
        std::vector<std::string> files = ReadFolder(std::filesystem::path(TARVEX_SOURCE_DIR) / pszFolder);
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    return inputs;
}

// Guards against a generator or a mutator that drifts into one outcome.
void ExpectVariety(const StreamTally& tally) {
    // The limits are fixed while the number of inputs grows with the campaign factor, so they are
    // set for the normal run. Each input counts once, whatever the number of cuts.
    EXPECT_GT(tally.nAccepted, 20);
    EXPECT_GT(tally.nNotWellFormed, 20);
    EXPECT_GT(tally.nOtherRefusals, 5);
}

// Compares one input every way; counts the outcomes seen.
// The texts are decoded for the text forms, and for the XML forms too.
void ExpectAlike(const std::string& strBytes, const std::string& strWhat, StreamTally& tally) {
    for (const bool bToUtf8 : {false, true}) {
        const ReadOutcome whole = ReadWhole(strBytes, bToUtf8);
        if (!bToUtf8) tally.Count(whole);
        for (const StreamCut& cut : kStreamCuts) {
            const ReadOutcome streamed = ReadStreamed(strBytes, cut.options, bToUtf8);
            std::string strDifference = Difference(whole, streamed);
            if (strDifference.empty()) strDifference = ReadAgainWithoutCause(whole, streamed, cut.options);
            if (!strDifference.empty()) {
                ADD_FAILURE() << strWhat << ", cut " << cut.pszName << (bToUtf8 ? ", texts in UTF-8" : "") << ": "
                              << strDifference << "\ninput (" << strBytes.size()
                              << " bytes): " << Printable(strBytes.substr(0, 2000));
                return;
            }
        }
    }
}

TEST(StreamDifferential, ProjectInputsAndTheirMutantsReadAlike) {
    const std::vector<std::string> inputs = ProjectInputs();
    // Stops here when the folders hold fewer files than expected; a comparison over next to no
    // inputs would pass and show nothing.
    ASSERT_GT(inputs.size(), 30u);
    StreamTally tally;
    // One generator runs through all inputs, so a mutant depends on every input before it, on
    // their order and on the campaign factor. Running a single input alone gives other mutants.
    Rng rng(15);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        ExpectAlike(inputs[i], "project input " + std::to_string(i), tally);
        // Large inputs are read slowly by the narrow cuts: fewer mutants.
        const std::size_t nMutants = (inputs[i].size() > 100000 ? 2 : 12) * CampaignFactor();
        for (std::size_t m = 0; m < nMutants; ++m)
            ExpectAlike(Mutate(inputs[i], rng), "mutant " + std::to_string(m) + " of input " + std::to_string(i),
                        tally);
    }
    ExpectVariety(tally);
}

// The 300 random reports in four quarters, so that the sanitizer build, which
// reads each one many times slower, runs them side by side.
class RandomReportQuarter : public testing::TestWithParam<int> {};

TEST_P(RandomReportQuarter, ReportsAndTheirMutantsReadAlike) {
    StreamTally tally;
    const std::size_t nReports = 75 * CampaignFactor();
    // Puts the quarters end to end without overlap: 1 to 75, 76 to 150, 151 to 225 and 226 to 300
    // in the normal run, and likewise for larger campaigns because nReports carries the factor.
    const std::uint64_t nFirstSeed = 1 + static_cast<std::uint64_t>(GetParam()) * nReports;
    for (std::uint64_t nSeed = nFirstSeed; nSeed < nFirstSeed + nReports; ++nSeed) {
        // Each seed gets its own generator, so the report in a failure message can be made again
        // from its seed alone, and its mutants by the same calls in the same order.
        Rng rng(nSeed * 7919);
        const std::string strReport = GenerateStreamReport(rng);
        ExpectAlike(strReport, "report of seed " + std::to_string(nSeed), tally);
        for (int m = 0; m < 4; ++m)
            ExpectAlike(Mutate(strReport, rng), "mutant of the report of seed " + std::to_string(nSeed), tally);
        // Every fifth also in UTF-16, with or without a mark, and cut or bent.
        if (nSeed % 5 == 0) {
            // Even seeds are big-endian, and multiples of three go without a mark. Seeds 5, 10, 15
            // and 30 thus show all four combinations.
            const std::string strUtf16 = ToUtf16(strReport, nSeed % 2 == 0, nSeed % 3 != 0);
            ExpectAlike(strUtf16, "UTF-16 report of seed " + std::to_string(nSeed), tally);
            // Mutate works on bytes and knows nothing of two-byte units: in little-endian text the
            // token after a '>' begins with that character's zero byte. Dropping or adding an odd
            // number of bytes shifts every unit behind it.
            ExpectAlike(Mutate(strUtf16, rng), "mutant of the UTF-16 report of seed " + std::to_string(nSeed), tally);
        }
    }
    ExpectVariety(tally);
    // The variety limits would also be met by reports that are accepted but give no rows. A normal
    // quarter reads 75 reports, 300 mutants and 30 inputs in UTF-16, and more than 75 rows must
    // come out of them.
    EXPECT_GT(tally.nRows, static_cast<long>(nReports));
}

// The range leaves out its end, so the parameters are 0 to 3; the names count from 1.
INSTANTIATE_TEST_SUITE_P(StreamDifferential, RandomReportQuarter, testing::Range(0, 4),
                         [](const auto& info) { return "Quarter" + std::to_string(info.param + 1); });

TEST(StreamDifferential, RandomDocumentsAndTheirMutantsReadAlike) {
    StreamTally tally;
    const std::size_t nDocuments = 150 * CampaignFactor();
    // For the mutants only; the documents depend on nSeed alone. A mutant therefore comes out the
    // same only when the run starts from the first document with the same number of mutants each.
    Rng rng(4242);
    for (std::uint64_t nSeed = 1; nSeed <= nDocuments; ++nSeed) {
        const std::string strDocument = GenerateReport(nSeed).strBytes;
        ExpectAlike(strDocument, "document of seed " + std::to_string(nSeed), tally);
        for (int m = 0; m < 3; ++m)
            ExpectAlike(Mutate(strDocument, rng), "mutant of the document of seed " + std::to_string(nSeed), tally);
    }
    // Limits of its own instead of ExpectVariety: nothing is asked here about the other refusals.
    // The normal run reads 150 documents and 450 mutants.
    EXPECT_GT(tally.nAccepted, 60);
    EXPECT_GT(tally.nNotWellFormed, 50);
}

// The places where a reader of parts can go wrong, each by hand, with the
// status the whole-document reader gives, so that each case shows what it is
// about.
struct TrapCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits and
    // underscores, as GoogleTest requires.
    const char* pszName;
    // A string rather than a char pointer because several documents contain NUL bytes, which would
    // end a C string early.
    std::string strDocument;
    ReportReadStatus status;
};

// Lets GoogleTest show a parameter by its name rather than by its contents, which run to tens of
// thousands of bytes for the large traps.
void PrintTo(const TrapCase& value, std::ostream* pStream) { *pStream << value.pszName; }

// An item inside six pairs, the depth GenerateStreamReport uses most. The strings from here on are
// built at start-up from top to bottom, so each must stand above those made from it, and all of
// them above kTraps.
const std::string kOneItem =
    "<FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair>"
    "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>"
    "<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>707</Value></FormattedReportObject>"
    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea></FormattedAreaPair>"
    "</FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair>";
// Two items, so that there is a first one to hand on before a fault placed late. Some traps cut
// this string by count: one byte off takes the last '>', four take "</r>", so its ending must keep
// that length.
const std::string kReport = "<r>" + kOneItem + kOneItem + "</r>";

std::string Le(const std::string& strUtf8) { return ToUtf16(strUtf8, false, false); }
const std::string kLeMark = "\xFF\xFE";
const std::string kLoneLowSurrogateLe = std::string("\x00\xDC", 2);
const std::string kHighSurrogateLe = std::string("\x00\xD8", 2);
const std::string kNulLe = std::string(2, '\0');
const std::string kItemUtf8 =
    "<FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair>"
    "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>"
    "<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
    "&#xE9;</Value></FormattedReportObject>"
    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea></FormattedAreaPair>"
    "</FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair>\n";
std::string ManyItems(int nItems) {
    std::string strItems;
    for (int i = 0; i < nItems; ++i) strItems += kItemUtf8;
    return strItems;
}
const std::string kLatin1Declaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
// A root whose start tag, written before each batch, is longer than the room
// a window keeps before its bytes.
const std::string kLongRootName(5000, 'r');

const TrapCase kTraps[] = {
    {"lastByteIsTheParsersTerminator", kReport.substr(0, kReport.size() - 1), ReportReadStatus::NotWellFormed},
    {"lastByteLessThan", kReport + "<", ReportReadStatus::NotWellFormed},
    {"textLessThanOneByteAtTheEnd", kReport + "x<y", ReportReadStatus::NotWellFormed},
    {"textLessThanOneByteInsideRoot", "<r>" + kOneItem + "x<y", ReportReadStatus::NotWellFormed},
    {"greaterThanInTextIsNoBatchEnd", "<r>" + kOneItem + "a>b>" + "<>", ReportReadStatus::NotWellFormed},
    {"emptyTagAfterText", "<r>" + kOneItem + "text<>" + kOneItem + "</r>", ReportReadStatus::NotWellFormed},
    {"emptyTagAfterTextInPair", "<r><FormattedAreaPair>text<></FormattedAreaPair>" + kOneItem + "</r>",
     ReportReadStatus::NotWellFormed},
    {"declarationInsideRoot", "<r>" + kOneItem + "<?xml version=\"1.0\"?>" + kOneItem + "</r>",
     ReportReadStatus::NotWellFormed},
    {"declarationInsidePair", "<r><FormattedAreaPair><?xml version=\"1.0\"?></FormattedAreaPair>" + kOneItem + "</r>",
     ReportReadStatus::NotWellFormed},
    {"doctypeInsideRoot", "<r>" + kOneItem + "<!DOCTYPE r>" + kOneItem + "</r>", ReportReadStatus::NotWellFormed},
    {"doctypeAtTopAfterRoot", kReport + "<!DOCTYPE r>", ReportReadStatus::Ok},
    {"declarationAfterRoot", kReport + "<?xml version=\"1.0\"?>", ReportReadStatus::Ok},
    {"declarationQuotesRunPastItsEnd", "<?xml version=\"1.0?>\" encoding='latin1' ?>" + kReport,
     ReportReadStatus::NotWellFormed},
    {"declarationWithStrayGreaterThan", "<?xml version=\"1.0\" > ?>" + kReport, ReportReadStatus::NotWellFormed},
    {"declarationUnclosedQuote", "<?xml version=\"1.0?>" + kReport, ReportReadStatus::NotWellFormed},
    {"nulAfterParseError", "<r><x></y>" + kOneItem + std::string(1, '\0') + "</r>", ReportReadStatus::ContainsNul},
    {"nulAfterRows", kReport.substr(0, kReport.size() - 4) + std::string(1, '\0') + "</r>",
     ReportReadStatus::ContainsNul},
    {"nulInFirstFourBytesOfUtf16", std::string("<\0r\0", 4) + kReport, ReportReadStatus::UnsupportedEncoding},
    {"nulInFirstFourBytesOfUtf32", std::string("<\0\0\0", 4) + kReport, ReportReadStatus::UnsupportedEncoding},
    {"nulSecondByte", std::string("x\0", 2) + kReport, ReportReadStatus::ContainsNul},
    {"parseErrorBeforeNoRoot", "<!-- a --></x><!-- b -->", ReportReadStatus::NotWellFormed},
    {"noRootAfterComments", "<?xml version=\"1.0\"?><!-- a --><?pi x?>  ", ReportReadStatus::NoRootElement},
    {"parseErrorBeforeRootFirstChild", "<r>text" + kOneItem + "<x></y></r>", ReportReadStatus::NotWellFormed},
    {"rootFirstChildText", "<r>text" + kOneItem + "</r>", ReportReadStatus::RootStartsWithNonElement},
    {"rootFirstChildComment", "<r><!--c-->" + kOneItem + "</r>", ReportReadStatus::RootStartsWithNonElement},
    {"rootEmpty", "<r>  \n </r>", ReportReadStatus::RootEmpty},
    {"rootSelfClosed", "<?xml version=\"1.0\"?><r/>", ReportReadStatus::RootEmpty},
    {"rootBlankReferenceThenElement", "<r>&#x20;" + kOneItem + "</r>", ReportReadStatus::Ok},
    {"rowsBeforeLateError", kReport.substr(0, kReport.size() - 4) + "</x>", ReportReadStatus::NotWellFormed},
    {"rowsBeforeRootNeverCloses", "<r>" + kOneItem + kOneItem, ReportReadStatus::NotWellFormed},
    {"strayEndTagAtTop", kReport + "</r>", ReportReadStatus::NotWellFormed},
    {"secondTopLevelElement", kReport + "<s>" + kOneItem + "</s>", ReportReadStatus::Ok},
    {"pairEndTagInComment",
     "<r><FormattedAreaPair><!-- </FormattedAreaPair> --></FormattedAreaPair>" + kOneItem + "</r>",
     ReportReadStatus::Ok},
    {"pairEndTagInAttribute", "<r><x a='</FormattedAreaPair>'/>" + kOneItem + "</r>", ReportReadStatus::Ok},
    {"pairEndTagInCdata", "<r><x><![CDATA[</FormattedAreaPair>]]></x>" + kOneItem + "</r>", ReportReadStatus::Ok},
    {"pairEndTagWithBlank", "<r>" + kOneItem + "<FormattedAreaPair></FormattedAreaPair ></r>", ReportReadStatus::Ok},
    {"mismatchedPairEnd", "<r><FormattedAreaPair></FormattedAreaPairs>" + kOneItem + "</r>",
     ReportReadStatus::NotWellFormed},
    {"processingInstructionNamedLikeAPair", "<r><?FormattedAreaPair x?>" + kOneItem + "</r>",
     ReportReadStatus::RootStartsWithNonElement},
    {"byteOrderMarkTwice", "\xEF\xBB\xBF\xEF\xBB\xBF" + kReport, ReportReadStatus::Ok},
    {"byteOrderMarkOnly", "\xEF\xBB\xBF", ReportReadStatus::NoRootElement},
    {"emptyFile", "", ReportReadStatus::Empty},
    {"unclosedCommentToTheEnd", "<r>" + kOneItem + "<!-- " + kOneItem + "</r>", ReportReadStatus::NotWellFormed},
    {"doctypeWithInternalSubset", "<!DOCTYPE r [ <!ELEMENT r ANY> <!-- > --> <!ENTITY e \">\"> ]>" + kReport,
     ReportReadStatus::Ok},
    {"latin1Declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + kReport, ReportReadStatus::Ok},
    {"utf16LeMarkOnly", kLeMark, ReportReadStatus::NoRootElement},
    {"utf16BeMarkOnly", "\xFE\xFF", ReportReadStatus::NoRootElement},
    {"utf16LeMarkAndOddByte", kLeMark + "<", ReportReadStatus::InvalidUtf16},
    {"utf16LeReport", kLeMark + Le("<r>" + ManyItems(2) + "</r>"), ReportReadStatus::Ok},
    {"utf16BeReportWithoutMark", ToUtf16("<?xml version=\"1.0\"?><r>" + ManyItems(2) + "</r>", true, false),
     ReportReadStatus::Ok},
    {"utf16DeclaringLatin1", kLeMark + Le(kLatin1Declaration + "<r>" + ManyItems(2) + "</r>"), ReportReadStatus::Ok},
    {"utf16WithoutMarkDeclaringLatin1", Le(kLatin1Declaration + "<r>" + ManyItems(2) + "</r>"), ReportReadStatus::Ok},
    {"utf16MarkTwice", ToUtf16("\xEF\xBB\xBF<r>" + ManyItems(2) + "</r>", false, true), ReportReadStatus::Ok},
    {"utf16LargeReport", kLeMark + Le(kLatin1Declaration + "<r>" + ManyItems(60) + "</r>"), ReportReadStatus::Ok},
    {"utf16LoneLowSurrogate", kLeMark + Le("<r>" + kItemUtf8) + kLoneLowSurrogateLe + Le("</r>"),
     ReportReadStatus::InvalidUtf16},
    {"utf16HighSurrogateBeforeText", kLeMark + Le("<r>" + kItemUtf8) + kHighSurrogateLe + Le("x</r>"),
     ReportReadStatus::InvalidUtf16},
    {"utf16HighSurrogateAtTheEnd", kLeMark + Le("<r>" + kItemUtf8 + "</r>") + kHighSurrogateLe,
     ReportReadStatus::InvalidUtf16},
    {"utf16OddLastByte", kLeMark + Le("<r>" + kItemUtf8 + "</r>") + "\n", ReportReadStatus::InvalidUtf16},
    {"utf16OddLastByteOfALargeReport", kLeMark + Le("<r>" + ManyItems(60) + "</r>") + "\n",
     ReportReadStatus::InvalidUtf16},
    {"utf16LoneSurrogateAtTheStart", kLeMark + kLoneLowSurrogateLe + Le("<r>" + kItemUtf8 + "</r>"),
     ReportReadStatus::InvalidUtf16},
    {"utf16ParseFault", kLeMark + Le("<r>\n" + kItemUtf8 + "</x>"), ReportReadStatus::NotWellFormed},
    {"utf16ParseFaultLate", kLeMark + Le("<r>" + ManyItems(60) + "<x></y></r>"), ReportReadStatus::NotWellFormed},
    {"utf16ParseFaultBeforeALoneSurrogate",
     kLeMark + Le("<r><x></y>" + ManyItems(30)) + kLoneLowSurrogateLe + Le("</r>"), ReportReadStatus::InvalidUtf16},
    {"utf16NulCharacter", kLeMark + Le("<r>\n" + kItemUtf8) + kNulLe + Le("</r>"), ReportReadStatus::ContainsNul},
    {"utf16NulCharacterFirstMakesAUtf32Mark", kLeMark + kNulLe + Le("<r>" + kItemUtf8 + "</r>"),
     ReportReadStatus::UnsupportedEncoding},
    {"utf16NulCharacterSecond", kLeMark + Le("\n") + kNulLe + Le("<r>" + kItemUtf8 + "</r>"),
     ReportReadStatus::ContainsNul},
    {"utf16LessThanThenNul", kLeMark + Le("<") + kNulLe + Le("r/>"), ReportReadStatus::ContainsNul},
    {"utf16NulBeforeAnOddLastByte", kLeMark + Le("<r>" + kItemUtf8) + kNulLe + Le("</r>") + "x",
     ReportReadStatus::InvalidUtf16},
    {"utf16NoRootElement", kLeMark + Le("<?xml version=\"1.0\"?><!-- a -->"), ReportReadStatus::NoRootElement},
    {"utf16RootEmpty", kLeMark + Le("<r> </r>"), ReportReadStatus::RootEmpty},
    {"utf32LittleEndianMark", std::string("\xFF\xFE\0\0", 4) + Le("<r/>"), ReportReadStatus::UnsupportedEncoding},
    {"pairsDeeperThanSixLevels",
     "<r><FormattedAreaPair><FormattedAreaPair>" + kOneItem + "</FormattedAreaPair></FormattedAreaPair>" + kOneItem +
         "</r>",
     ReportReadStatus::Ok},
    {"rootNameLongerThanTheRoomBeforeABatch", "<" + kLongRootName + ">\n" + ManyItems(400) + "</" + kLongRootName + ">",
     ReportReadStatus::Ok},
};

class StreamTrap : public testing::TestWithParam<TrapCase> {};

TEST_P(StreamTrap, ReadsAlikeEveryWay) {
    const TrapCase& trap = GetParam();
    // The comparison alone would also pass if both readers were wrong in the same way; the
    // expected status ties the trap to a fixed answer. A mismatch does not stop the test, so the
    // cuts are still compared.
    EXPECT_EQ(ReadWhole(trap.strDocument).status, trap.status);
    // Needed only for the call; a single input has no variety to check.
    StreamTally tally;
    ExpectAlike(trap.strDocument, trap.pszName, tally);
}

// Batches ended at the first place the scanner allows, on the reading
// thread: what the reader reads again depends on the report alone.
ReportStreamOptions TrapCutOptions() {
    ReportStreamOptions options;
    options.nBatchBytes = 1;
    options.bQuickBatchEnds = false;
    options.nParseThreads = 0;
    return options;
}

// How each broken trap is met when read that way: the batch holding the
// fault is refused and read again with the rest of the file, or the scanner
// cannot follow a token and reads the rest whole. Every other trap is read
// without reading anything again: its fault, if any, lies in the last batch.
enum class ReadAgain { Nothing, RefusedBatch, LostScanner };
const std::map<std::string, ReadAgain> kTrapsReadAgain = {
    {"lastByteIsTheParsersTerminator", ReadAgain::LostScanner},
    {"textLessThanOneByteInsideRoot", ReadAgain::LostScanner},
    {"greaterThanInTextIsNoBatchEnd", ReadAgain::LostScanner},
    {"emptyTagAfterText", ReadAgain::LostScanner},
    {"emptyTagAfterTextInPair", ReadAgain::LostScanner},
    {"parseErrorBeforeNoRoot", ReadAgain::LostScanner},
    {"unclosedCommentToTheEnd", ReadAgain::LostScanner},
    {"declarationInsideRoot", ReadAgain::RefusedBatch},
    {"declarationInsidePair", ReadAgain::RefusedBatch},
    {"doctypeInsideRoot", ReadAgain::RefusedBatch},
    {"declarationQuotesRunPastItsEnd", ReadAgain::RefusedBatch},
    {"declarationWithStrayGreaterThan", ReadAgain::RefusedBatch},
    {"declarationUnclosedQuote", ReadAgain::RefusedBatch},
    {"mismatchedPairEnd", ReadAgain::RefusedBatch},
    {"utf16ParseFaultBeforeALoneSurrogate", ReadAgain::RefusedBatch},
};

TEST_P(StreamTrap, ReadsAgainExactlyWhereItsFaultIs) {
    const TrapCase& trap = GetParam();
    const auto it = kTrapsReadAgain.find(trap.pszName);
    const ReadAgain expected = it == kTrapsReadAgain.end() ? ReadAgain::Nothing : it->second;
    const ReportStreamStatistics read = ReadStreamed(trap.strDocument, TrapCutOptions()).statistics;
    EXPECT_EQ(read.nScansRefused, expected == ReadAgain::RefusedBatch ? 1u : 0u);
    EXPECT_EQ(read.nScansLost, expected == ReadAgain::LostScanner ? 1u : 0u);
    EXPECT_EQ(read.nGuessesRefused, 0u);
    EXPECT_EQ(read.nWorkerRefusals, 0u);
}

INSTANTIATE_TEST_SUITE_P(Traps, StreamTrap, testing::ValuesIn(kTraps),
                         [](const auto& info) { return std::string(info.param.pszName); });

// Reports whose one node outgrows the small windows: a long text, CDATA, a
// comment, an attribute, many objects in one sixth-level pair, a stretch
// without markup to the end of the file; also in UTF-16.
std::vector<std::string> LargeNodeReports() {
    const std::string strLong(6000, 'x');
    const std::string strItem = ReportObject("cusprdnum1", "707");
    std::string strObjects;
    for (int i = 0; i < 60; ++i) strObjects += ReportObject("num11", std::to_string(i)) + strItem;
    std::vector<std::string> reports = {
        ReportWithObjects(ReportObject("prddsc1", strLong) + strItem),
        ReportWithObjects(ReportObject("prddsc1", "<![CDATA[" + strLong + "]]>") + strItem),
        ReportWithObjects("<!--" + strLong + "-->" + strItem),
        ReportWithObjects("<FormattedReportObject a='" + strLong + "'/>" + strItem),
        ReportWithObjects(strObjects),
        "<r><FormattedAreaPair>" + strLong,
        kLatin1Declaration + "<r>" + ManyItems(2) + "<FormattedAreaPair>" + strLong + "</FormattedAreaPair></r>",
    };
    reports.push_back(kLeMark + Le(reports[0]));
    reports.push_back(kLeMark + Le("<r>" + ManyItems(20) + "</r>"));
    return reports;
}

// The whole-document reader over the bytes as a file, which it holds to the
// memory available before it reads it.
ReadOutcome ReadWholeFile(const std::string& strBytes) {
    TempDir dir;
    const std::filesystem::path path = dir.Path() / "report.xml";
    WriteFileBytes(path, strBytes);
    ReportDocument document;
    const ReportReadResult result = document.Load(path);
    return WalkLoaded(document, result);
}

// Under one memory figure, the stream reads every report the whole-document
// reader reads, alike, however its window is cut: a batch needs no more than
// a report of its own bytes. Where only the stream can read it (the whole
// report is too large to load), it reads it alike or refuses the element
// too large.
TEST(StreamDifferential, UnderOneMemoryBudgetTheStreamReadsWhatTheWholeReaderReads) {
    std::vector<std::string> inputs = LargeNodeReports();
    for (const TrapCase& trap : kTraps) inputs.push_back(trap.strDocument);
    for (std::uint64_t nSeed = 1; nSeed <= 20; ++nSeed) {
        Rng rng(nSeed * 7919);
        inputs.push_back(GenerateStreamReport(rng));
    }
    long nGrownUnderTheTightestBudget = 0, nElementsTooLarge = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& strBytes = inputs[i];
        const ReadOutcome unlimited = ReadWhole(strBytes);
        // Plenty, the tightest figure the whole report loads in (2.6 times its
        // size), a byte less, and far less.
        const std::uint64_t nTightest = std::uint64_t(strBytes.size()) * 26 / 10;
        for (const std::uint64_t nAvailable : {nTightest * 4, nTightest, nTightest - 1, nTightest / 8}) {
            AvailableMemoryOf memory(nAvailable);
            const ReadOutcome whole = ReadWholeFile(strBytes);
            for (const StreamCut& cut : kStreamCuts) {
                const ReadOutcome streamed = ReadStreamed(strBytes, cut.options);
                std::string strDifference;
                if (whole.status != ReportReadStatus::TooLarge)
                    strDifference = Difference(whole, streamed);
                else if (streamed.status != ReportReadStatus::ElementTooLarge)
                    strDifference = Difference(unlimited, streamed);
                if (!strDifference.empty()) {
                    ADD_FAILURE() << "input " << i << ", " << nAvailable << " bytes available, cut " << cut.pszName
                                  << ": " << strDifference << "\ninput (" << strBytes.size()
                                  << " bytes): " << Printable(strBytes.substr(0, 300));
                    return;
                }
                nElementsTooLarge += streamed.status == ReportReadStatus::ElementTooLarge;
                nGrownUnderTheTightestBudget += nAvailable == nTightest && streamed.status == ReportReadStatus::Ok &&
                                                streamed.statistics.nLargestWindow > cut.options.nWindowBytes;
            }
        }
    }
    EXPECT_GT(nGrownUnderTheTightestBudget, 50);
    EXPECT_GT(nElementsTooLarge, 50);
}

}  // namespace
}  // namespace tarvex::test
