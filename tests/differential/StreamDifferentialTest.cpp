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
#include <sstream>
#include <string>
#include <vector>

#include "RandomDocuments.h"
#include "StreamCases.h"
#include "report/EightBitCharset.h"
#include "report/ReportByteSource.h"
#include "report/ReportDocument.h"
#include "report/ReportReader.h"
#include "report/ReportStream.h"

namespace tarvex::test {
namespace {

std::size_t CampaignFactor() {
    const char* pszFactor = std::getenv("TARVEX_STREAM_CAMPAIGN");
    const long nFactor = pszFactor ? std::strtol(pszFactor, nullptr, 10) : 1;
    return nFactor > 0 ? static_cast<std::size_t>(nFactor) : 1;
}

std::vector<std::string> ReadFolder(const std::filesystem::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        files.push_back(bytes.str());
    }
    return files;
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
    EXPECT_GT(tally.nAccepted, 20);
    EXPECT_GT(tally.nNotWellFormed, 20);
    EXPECT_GT(tally.nOtherRefusals, 5);
}

// Compares one input every way; counts the outcomes seen.
void ExpectAlike(const std::string& strBytes, const std::string& strWhat, StreamTally& tally) {
    const ReadOutcome whole = ReadWhole(strBytes);
    tally.Count(whole);
    for (const StreamCut& cut : kStreamCuts) {
        const ReadOutcome streamed = ReadStreamed(strBytes, cut.options);
        const std::string strDifference = Difference(whole, streamed);
        if (!strDifference.empty()) {
            ADD_FAILURE() << strWhat << ", cut " << cut.pszName << ": " << strDifference << "\ninput ("
                          << strBytes.size() << " bytes): " << Printable(strBytes.substr(0, 2000));
            return;
        }
    }
}

TEST(StreamDifferential, ProjectInputsAndTheirMutantsReadAlike) {
    const std::vector<std::string> inputs = ProjectInputs();
    ASSERT_GT(inputs.size(), 30u);
    StreamTally tally;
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

TEST(StreamDifferential, RandomReportsAndTheirMutantsReadAlike) {
    StreamTally tally;
    const std::size_t nReports = 300 * CampaignFactor();
    for (std::uint64_t nSeed = 1; nSeed <= nReports; ++nSeed) {
        Rng rng(nSeed * 7919);
        const std::string strReport = GenerateStreamReport(rng);
        ExpectAlike(strReport, "report of seed " + std::to_string(nSeed), tally);
        for (int m = 0; m < 4; ++m)
            ExpectAlike(Mutate(strReport, rng), "mutant of the report of seed " + std::to_string(nSeed), tally);
    }
    ExpectVariety(tally);
    EXPECT_GT(tally.nRows, static_cast<long>(nReports));
}

TEST(StreamDifferential, RandomDocumentsAndTheirMutantsReadAlike) {
    StreamTally tally;
    const std::size_t nDocuments = 150 * CampaignFactor();
    Rng rng(4242);
    for (std::uint64_t nSeed = 1; nSeed <= nDocuments; ++nSeed) {
        const std::string strDocument = GenerateReport(nSeed).strBytes;
        ExpectAlike(strDocument, "document of seed " + std::to_string(nSeed), tally);
        for (int m = 0; m < 3; ++m)
            ExpectAlike(Mutate(strDocument, rng), "mutant of the document of seed " + std::to_string(nSeed), tally);
    }
    EXPECT_GT(tally.nAccepted, 60);
    EXPECT_GT(tally.nNotWellFormed, 50);
}

// The places where a reader of parts can go wrong, each by hand, with the
// status the whole-document reader gives, so that each case shows what it is
// about.
struct TrapCase {
    const char* pszName;
    std::string strDocument;
    ReportReadStatus status;
};

void PrintTo(const TrapCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const std::string kOneItem =
    "<FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair><FormattedAreaPair>"
    "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>"
    "<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>707</Value></FormattedReportObject>"
    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea></FormattedAreaPair>"
    "</FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair></FormattedAreaPair>";
const std::string kReport = "<r>" + kOneItem + kOneItem + "</r>";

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
    {"pairsDeeperThanSixLevels",
     "<r><FormattedAreaPair><FormattedAreaPair>" + kOneItem + "</FormattedAreaPair></FormattedAreaPair>" + kOneItem +
         "</r>",
     ReportReadStatus::Ok},
};

class StreamTrap : public testing::TestWithParam<TrapCase> {};

TEST_P(StreamTrap, ReadsAlikeEveryWay) {
    const TrapCase& trap = GetParam();
    EXPECT_EQ(ReadWhole(trap.strDocument).status, trap.status);
    StreamTally tally;
    ExpectAlike(trap.strDocument, trap.pszName, tally);
}

INSTANTIATE_TEST_SUITE_P(Traps, StreamTrap, testing::ValuesIn(kTraps),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex::test
