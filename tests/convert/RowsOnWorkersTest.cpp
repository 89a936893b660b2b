// The rows a report gives its writers, whether the walk makes them where the
// batches are parsed (on the workers) or on the reading thread: the same rows
// in the same order, the walk going on after each as the kind's writer
// leaves the row (the XML kinds' writers empty the values the document takes).

#include "TestSupport.h"
#include "forms/CheckedPriceRowWriter.h"
#include "forms/TextPriceRowWriter.h"
#include "forms/XmlRowSpool.h"
#include "report/ReportByteSource.h"
#include "report/ReportStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvex {
namespace {

using test::ReportObject;

// Many items in batches of a few hundred bytes; every item's second row,
// from an object without a name, takes what the first left of the row.
std::string ManyItems() {
    std::string strItems;
    for (int i = 0; i < 300; ++i) {
        const std::string strItem = std::to_string(1000 + i);
        strItems += "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" +
                    ReportObject("num11", std::to_string(i) + ".25") + ReportObject("prdnum1", "P" + strItem) +
                    ReportObject("prddsc1", "D" + strItem) + ReportObject("Text3", "x") +
                    ReportObject("cusprdnum1", strItem) + "<FormattedReportObject><Value>" + strItem +
                    "b</Value></FormattedReportObject>" +
                    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>"
                    "</FormattedAreaPair>";
    }
    std::string strPairs = strItems;
    for (int i = 0; i < 5; ++i) strPairs = "<FormattedAreaPair>" + strPairs + "</FormattedAreaPair>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>" + strPairs + "</r>";
}

ReportStreamOptions InSmallBatches(unsigned nThreads) {
    ReportStreamOptions options;
    options.nBatchBytes = 300;
    options.nParseThreads = nThreads;
    return options;
}

// The rows as the XML kinds' spool hands them to the price document.
std::vector<std::string> SpooledRows(const std::string& strReport, unsigned nThreads) {
    XmlRowSpool spool;
    CheckedPriceRowWriter rows(spool, PriceFileKind::KIND_DM01, std::nullopt);
    EXPECT_EQ(rows.LeavesRow(), RowAfterWrite::DocumentValuesEmptied);
    MemoryByteSource source(strReport.data(), strReport.size());
    std::int32_t nEntries = 0;
    EXPECT_TRUE(StreamReport(
        source,
        [&](const ReportDeclaration&) {
            return ReportRowTarget{&rows, TextEncoding::Utf8};
        },
        &nEntries, InSmallBatches(nThreads)));
    EXPECT_EQ(nEntries, 600);
    std::vector<std::string> replayed;
    std::string strError;
    EXPECT_TRUE(spool.Replay(
        [&](PriceRow& row) {
            std::string strRow;
            for (std::string PriceRow::*pField : kEveryPriceRowField) strRow += row.*pField + "|";
            replayed.push_back(strRow);
        },
        strError));
    return replayed;
}

// The CSV kind's price file.
std::string CsvFile(const std::string& strReport, unsigned nThreads) {
    test::TempDir dir;
    AtomicFileWriter file(dir / "a021price.csv");
    EXPECT_TRUE(file.Open());
    TextPriceStream output(file);
    TextPriceRowWriter csv(output, PriceFileKind::KIND_A005_A021);
    CheckedPriceRowWriter rows(csv, PriceFileKind::KIND_A005_A021, std::nullopt);
    EXPECT_EQ(rows.LeavesRow(), RowAfterWrite::Unchanged);
    MemoryByteSource source(strReport.data(), strReport.size());
    EXPECT_TRUE(StreamReport(
        source,
        [&](const ReportDeclaration&) {
            return ReportRowTarget{&rows, TextEncoding::Utf8};
        },
        nullptr, InSmallBatches(nThreads)));
    EXPECT_TRUE(file.Commit());
    return test::ReadFileBytes(dir / "a021price.csv");
}

TEST(RowsOnWorkers, XmlKindRowsAreTheReadingThreadsRows) {
    const std::string strReport = ManyItems();
    const std::vector<std::string> here = SpooledRows(strReport, 0);
    ASSERT_EQ(here.size(), 600u);
    // The second row of an item has none of the first's values the document
    // takes (the spool keeps no others).
    EXPECT_EQ(here[0], "1000|0.25|P1000|||||1|");
    EXPECT_EQ(here[1], "1000b||||||||");
    for (unsigned nThreads : {1u, 3u}) EXPECT_EQ(SpooledRows(strReport, nThreads), here) << nThreads;
}

TEST(RowsOnWorkers, CsvKindRowsAreTheReadingThreadsRows) {
    const std::string strReport = ManyItems();
    const std::string strHere = CsvFile(strReport, 0);
    // The second row of an item keeps every value of the first.
    EXPECT_NE(strHere.find("\"P1000\",\"D1000\",\"\",\"0.25\",\"\",=\"1000b\",\"\"\r\n"), std::string::npos);
    for (unsigned nThreads : {1u, 3u}) EXPECT_EQ(CsvFile(strReport, nThreads), strHere) << nThreads;
}

// A writer that may change a row in any other way has its rows walked on the
// reading thread, after it: an XML kind's check over a writer that keeps the
// values it mends.
TEST(RowsOnWorkers, WritersThatSayNothingAreWalkedAfter) {
    class Keeping final : public PriceRowWriter {
    public:
        void WriteRow(PriceRow&) override {}
        RowAfterWrite LeavesRow() const override { return RowAfterWrite::Unchanged; }
    } keeping;
    EXPECT_EQ(CheckedPriceRowWriter(keeping, PriceFileKind::KIND_DM01, std::nullopt).LeavesRow(),
              RowAfterWrite::Unknown);
    EXPECT_EQ(CheckedPriceRowWriter(keeping, PriceFileKind::KIND_A006, std::nullopt).LeavesRow(),
              RowAfterWrite::Unchanged);
}

}  // namespace
}  // namespace tarvex
