// Reading the report file itself: a file that changes under the reader, a NUL
// byte early in a huge file, and a file too large for the memory at hand.

#include "TestSupport.h"
#include "reference/ReportDocument.h"
#include "report/AvailableMemory.h"
#include "report/ReportStream.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace tarvex {
namespace {

// A report of many pieces of the reader, so that it can be changed between them.
std::string LargeReport() {
    std::string strObjects;
    for (int i = 0; i < 40000; ++i) strObjects += test::ReportObject("cusprdnum1", std::to_string(i));
    return test::ReportWithObjects(strObjects);
}

// A file of nSize bytes that starts with strStart; the rest is a hole that
// reads as NUL bytes and takes no room on the disk.
void WriteSparseFile(const std::filesystem::path& path, const std::string& strStart, std::uint64_t nSize) {
    test::WriteFileBytes(path.string(), strStart);
    std::filesystem::resize_file(path, nSize);
}

using test::AvailableMemoryOf;

TEST(ReportFileRead, AReportChangedWhileItIsReadIsRefused) {
    test::TempDir dir;
    const std::string strPath = dir / "a006.xml";
    const std::string strReport = LargeReport();
    ASSERT_GT(strReport.size(), 3u << 20);
    const struct {
        const char* pszName;
        std::function<void()> change;
    } kChanges[] = {
        {"rewrittenInPlace",
         [&] {
             std::fstream file(strPath, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(100);
             file.write("<!-- new -->", 12);
             ASSERT_TRUE(file.flush());
         }},
        {"grown", [&] { std::filesystem::resize_file(strPath, strReport.size() + 10); }},
#ifndef _WIN32
        // A writer that puts the old modification time back leaves the size
        // and that time as they were; the change time still moves.
        {"rewrittenWithItsTimePutBack",
         [&] {
             struct stat before {};
             ASSERT_EQ(::stat(strPath.c_str(), &before), 0);
             std::fstream file(strPath, std::ios::in | std::ios::out | std::ios::binary);
             file.seekp(100);
             file.write("<!-- new -->", 12);
             ASSERT_TRUE(file.flush());
             file.close();
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, strPath.c_str(), times, 0), 0);
         }},
        // Another report of the same size and times put in its place: the
        // file being read loses its name, which moves its change time.
        {"replacedByAnother",
         [&] {
             struct stat before {};
             ASSERT_EQ(::stat(strPath.c_str(), &before), 0);
             const std::string strOther = strPath + ".other";
             test::WriteFileBytes(strOther, strReport);
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, strOther.c_str(), times, 0), 0);
             std::filesystem::rename(strOther, strPath);
         }},
#endif
        {"onlyItsTimeChanged",
         [&] {
             std::filesystem::last_write_time(strPath,
                                              std::filesystem::last_write_time(strPath) - std::chrono::hours(24));
         }},
    };
    for (const auto& change : kChanges) {
        test::WriteFileBytes(strPath, strReport);
        int nPieces = 0;
        ReportDocument document;
        const ReportReadResult result = document.Load(strPath, [&] {
            if (++nPieces == 2) change.change();
        });
        EXPECT_EQ(result.status, ReportReadStatus::ChangedWhileRead) << change.pszName;
        EXPECT_EQ(result.Description(), "it changed while it was being read");
        EXPECT_FALSE(document.Root());
    }
    // Left alone, the same file loads.
    test::WriteFileBytes(strPath, strReport);
    ReportDocument document;
    EXPECT_TRUE(document.Load(strPath));
}

TEST(ReportFileRead, ReadingStopsAtTheFirstNulByte) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "a006.xml";
    WriteSparseFile(path, "<r>\n<a>", std::uint64_t(64) << 20);
    int nPieces = 0;
    ReportDocument document;
    const ReportReadResult result = document.Load(path, [&] { ++nPieces; });
    EXPECT_EQ(result.status, ReportReadStatus::ContainsNul);
    EXPECT_EQ(result.Description(), "it contains a NUL byte, which XML does not allow (line 2, column 4)");
    EXPECT_EQ(nPieces, 1);
}

// strStart, then NUL bytes without end; counts what was read.
class NulFlood final : public ReportByteSource {
public:
    explicit NulFlood(std::string strStart) : m_strStart(std::move(strStart)) {}
    long ReadSome(char* pTo, std::size_t nRoom) override {
        for (std::size_t i = 0; i < nRoom; ++i, ++m_nAt) pTo[i] = m_nAt < m_strStart.size() ? m_strStart[m_nAt] : '\0';
        m_nRead += nRoom;
        return static_cast<long>(nRoom);
    }
    bool Seek(std::uint64_t nOffset) override {
        m_nAt = nOffset;
        return true;
    }
    std::uint64_t BytesRead() const { return m_nRead; }

private:
    std::string m_strStart;
    std::uint64_t m_nAt = 0;
    std::uint64_t m_nRead = 0;
};

// A NUL refuses the report as soon as it is read, wherever it stands: the
// reader does not read on through a stretch of them looking for markup.
TEST(ReportFileRead, TheStreamRefusesAtTheFirstNulItReads) {
    AvailableMemoryOf memory(std::uint64_t(1) << 30);
    const struct {
        const char* pszName;
        std::string strStart;
        const char* pszWhere;
    } kFloods[] = {
        {"fromTheFirstByte", "", "line 1, column 1"},        {"afterTheRoot", "<r>", "line 1, column 4"},
        {"insideAText", "<r>\n<a>text", "line 2, column 8"}, {"insideATag", "<r>\n<a b=\"", "line 2, column 7"},
        {"insideAComment", "<r><!-- ", "line 1, column 9"},
    };
    for (const auto& flood : kFloods) {
        SCOPED_TRACE(flood.pszName);
        for (const unsigned nThreads : {0u, 2u}) {
            NulFlood source(flood.strStart);
            ReportStreamOptions options;
            options.nParseThreads = nThreads;
            const ReportReadResult result = StreamReport(
                source, [](const ReportDeclaration&) { return ReportRowTarget{}; }, nullptr, options);
            EXPECT_EQ(result.Description(),
                      std::string("it contains a NUL byte, which XML does not allow (") + flood.pszWhere + ")");
            // The first read, and the start again to count the line.
            EXPECT_LE(source.BytesRead(), 2 * options.nLargestRead);
        }
    }
}

TEST(ReportFileRead, AReportTooLargeForTheMemoryIsRefusedBeforeItIsRead) {
    test::TempDir dir;
    const std::filesystem::path path = dir.Path() / "a006.xml";
    const struct {
        std::uint64_t nReportBytes;
        std::uint64_t nAvailableBytes;
        const char* pszNeeds;
    } kCases[] = {
        {std::uint64_t(10) << 30, std::uint64_t(24) << 30, "needs about 28 GB"},  // 10 GiB, 2.6 times
        {1000, 2599, "needs about 1 GB"},
    };
    for (const auto& tooLarge : kCases) {
        WriteSparseFile(path, "<r>", tooLarge.nReportBytes);
        AvailableMemoryOf memory(tooLarge.nAvailableBytes);
        int nPieces = 0;
        ReportDocument document;
        const ReportReadResult result = document.Load(path, [&] { ++nPieces; });
        EXPECT_EQ(result.status, ReportReadStatus::TooLarge);
        EXPECT_EQ(result.Description(),
                  std::string("it is too large for the memory available (") + tooLarge.pszNeeds + ")");
        EXPECT_EQ(nPieces, 0);
    }
    // Just enough memory, or no figure from the system: the file is read.
    for (std::optional<std::uint64_t> available :
         {std::optional<std::uint64_t>(2600), std::optional<std::uint64_t>()}) {
        WriteSparseFile(path, "<r>", 1000);
        AvailableMemoryOf memory(available);
        ReportDocument document;
        EXPECT_EQ(document.Load(path).status, ReportReadStatus::ContainsNul);
    }
}

// The run reads the report a window at a time, whatever its size; only one
// element larger than the memory can hold is refused, before it is read whole.
TEST(ReportFileRead, TheRunRefusesAnElementTooLargeForTheMemoryAndWritesNothing) {
    const std::string strReport =
        test::ReportWithObjects("<FormattedReportObject><ObjectName>prddsc1</ObjectName><Value>" +
                                std::string(3000000, 'x') + "</Value></FormattedReportObject>");
    for (const char* pszName : {"a006.xml", "dd01.xml"}) {
        AvailableMemoryOf memory(std::uint64_t(6) << 20);
        const test::ConversionResult result = test::ConvertReport(strReport, pszName);
        EXPECT_EQ(result.outcome, ConversionOutcome::Stopped);
        EXPECT_EQ(result.LastMessage(),
                  "Cannot read the report file: one of its elements is too large for the memory available (more "
                  "than 3 MB).");
        EXPECT_TRUE(result.desktopFiles.empty());
    }
    AvailableMemoryOf memory(std::uint64_t(64) << 20);
    EXPECT_EQ(test::ConvertReport(strReport, "a006.xml").outcome, ConversionOutcome::Completed);
}

// Reports whose one large node (12.5 MB) is the text of a value, plain or
// as CDATA, a comment among the objects, or a stretch without markup that
// runs to the end of the file.
struct LargeNode {
    const char* pszName;
    std::string strReport;
    bool bWellFormed;
};
std::vector<LargeNode> LargeNodes() {
    const std::string strLarge(12500000, 'x');
    const std::string strItem = test::ReportObject("cusprdnum1", "707");
    return {
        {"text", test::ReportWithObjects(test::ReportObject("prddsc1", strLarge) + strItem), true},
        {"cdata", test::ReportWithObjects(test::ReportObject("prddsc1", "<![CDATA[" + strLarge + "]]>") + strItem),
         true},
        {"comment", test::ReportWithObjects("<!--" + strLarge + "-->" + strItem), true},
        {"stretchToTheEnd", "<r><FormattedAreaPair>" + strLarge, false},
    };
}

ReportReadResult StreamWithThreads(const std::string& strReport, unsigned nThreads, ReportStreamStatistics& read,
                                   std::int32_t* pnEntries = nullptr) {
    MemoryByteSource source(strReport.data(), strReport.size());
    ReportStreamOptions options;
    options.nParseThreads = nThreads;
    options.pStatistics = &read;
    return StreamReport(
        source, [](const ReportDeclaration&) { return ReportRowTarget{}; }, pnEntries, options);
}

// A node larger than the memory can hold is refused by its own size, found
// by reading ahead without holding it: the window never grows for it.
TEST(ReportFileRead, AnElementTooLargeIsRefusedByItsOwnSizeBeforeTheWindowGrows) {
    AvailableMemoryOf memory(8000000);
    for (const LargeNode& node : LargeNodes()) {
        for (const unsigned nThreads : {0u, 2u}) {
            SCOPED_TRACE(std::string(node.pszName) + ", threads " + std::to_string(nThreads));
            ReportStreamStatistics read;
            const ReportReadResult result = StreamWithThreads(node.strReport, nThreads, read);
            EXPECT_EQ(result.Description(),
                      "one of its elements is too large for the memory available (more than 12 MB)");
            EXPECT_EQ(read.nLargestWindow, ReportStreamOptions().nWindowBytes);
        }
    }
}

// A node the memory can hold gets a window of its size, not more.
TEST(ReportFileRead, AnElementLargerThanTheWindowGetsAWindowOfItsSize) {
    AvailableMemoryOf memory(std::uint64_t(64) << 20);
    for (const LargeNode& node : LargeNodes()) {
        if (!node.bWellFormed) continue;
        for (const unsigned nThreads : {0u, 2u}) {
            SCOPED_TRACE(std::string(node.pszName) + ", threads " + std::to_string(nThreads));
            ReportStreamStatistics read;
            std::int32_t nEntries = 0;
            EXPECT_TRUE(StreamWithThreads(node.strReport, nThreads, read, &nEntries));
            EXPECT_EQ(nEntries, 1);
            EXPECT_GT(read.nLargestWindow, std::uint64_t(12500000));
            EXPECT_LE(read.nLargestWindow, node.strReport.size() + 1000);
        }
    }
}

// The run reads a report a window at a time: rows of the first windows are
// written before a fault near the end is met. They go with the temporary
// file, an older price file stays, and the date is never asked.
TEST(ReportFileRead, RowsBeforeALateFaultGoWithTheTemporaryFile) {
    std::string strObjects;
    for (int i = 0; i < 3000; ++i)
        strObjects +=
            test::ReportObject("num11", "12.50") + test::ReportObject("cusprdnum1", std::to_string(10000 + i));
    std::string strReport = test::ReportWithObjects(strObjects);
    ASSERT_GT(strReport.size(), std::size_t(256) << 10);
    strReport.insert(strReport.rfind("</r>"), "<x></y>");
    for (const char* pszName : {"a006.xml", "a021.xml", "dm01.xml"}) {
        const test::ConversionResult result = test::ConvertReport(strReport, pszName, std::nullopt, "older");
        EXPECT_EQ(result.outcome, ConversionOutcome::Stopped) << pszName;
        EXPECT_EQ(result.messages.size(), 1u) << pszName;
        EXPECT_EQ(result.LastMessage().rfind("Cannot read the report file: it is not well-formed XML (", 0), 0u)
            << result.LastMessage();
        EXPECT_EQ(result.output, std::optional<std::string>("older")) << pszName;
        EXPECT_EQ(result.desktopFiles.size(), 1u) << pszName;
    }
}

#ifdef __linux__
TEST(ReportFileRead, TheSystemGivesAMemoryFigure) {
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    ASSERT_TRUE(available);
    EXPECT_GT(*available, std::uint64_t(1) << 20);
}
#endif

}  // namespace
}  // namespace tarvex
