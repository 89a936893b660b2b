// How many workers parse a report beside the reading thread follows the
// processors the process may run on, not the machine's count: a process
// pinned to one processor parses on its own thread, and on two a second
// worker would only take turns with the reading thread. A small report is
// read on one thread whatever the machine.

#include "TestSupport.h"
#include "report/BatchParseQueue.h"
#include "report/ReportByteSource.h"
#include "report/ReportStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include <sched.h>

namespace tarvex {
namespace {

// Restricts the calling thread to its first nCount allowed processors while it lives.
class PinnedToProcessors {
public:
    explicit PinnedToProcessors(int nCount) {
        m_bSaved = sched_getaffinity(0, sizeof m_saved, &m_saved) == 0;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (int nCpu = 0, nTaken = 0; nCpu < CPU_SETSIZE && nTaken < nCount; ++nCpu)
            if (CPU_ISSET(nCpu, &m_saved)) {
                CPU_SET(nCpu, &pinned);
                ++nTaken;
            }
        m_bPinned = m_bSaved && CPU_COUNT(&pinned) == nCount && sched_setaffinity(0, sizeof pinned, &pinned) == 0;
    }
    ~PinnedToProcessors() {
        if (m_bSaved) sched_setaffinity(0, sizeof m_saved, &m_saved);
    }
    bool Pinned() const { return m_bPinned; }

private:
    cpu_set_t m_saved;
    bool m_bSaved = false;
    bool m_bPinned = false;
};

TEST(ParseThreads, FollowTheProcessorsThisProcessMayUse) {
    const struct {
        int nProcessors;
        unsigned nWorkers;
    } kCases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {6, 3}};
    int nRun = 0;
    for (const auto& entry : kCases) {
        SCOPED_TRACE(entry.nProcessors);
        PinnedToProcessors pinned(entry.nProcessors);
        if (!pinned.Pinned()) continue;  // the machine has fewer
        EXPECT_EQ(ParseThreadsForThisMachine(), entry.nWorkers);
        ++nRun;
    }
    if (nRun < 2) GTEST_SKIP() << "this machine lets the test use fewer than two processors";
}

// The threads of this process.
int ProcessThreads() {
    int nThreads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++nThreads;
    return nThreads;
}

// Bytes in memory whose every read notes how many threads the process has.
class ThreadCountingSource final : public ReportByteSource {
public:
    explicit ThreadCountingSource(const std::string& strBytes) : m_bytes(strBytes.data(), strBytes.size(), 256) {}
    long ReadSome(char* pTo, std::size_t nRoom) override {
        m_nMostThreads = std::max(m_nMostThreads, ProcessThreads());
        return m_bytes.ReadSome(pTo, nRoom);
    }
    bool Seek(std::uint64_t nOffset) override { return m_bytes.Seek(nOffset); }
    int MostThreads() const { return m_nMostThreads; }

private:
    MemoryByteSource m_bytes;
    int m_nMostThreads = 0;
};

// The most threads the process had while the report was read, in batches of
// a few hundred bytes with the machine's threads.
int MostThreadsWhileRead(std::uint64_t nReportBytes) {
    std::string strItems;
    for (int i = 0; i < 200; ++i)
        strItems += "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" +
                    test::ReportObject("cusprdnum1", std::to_string(1000 + i)) +
                    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>"
                    "</FormattedAreaPair>";
    for (int i = 0; i < 5; ++i) strItems = "<FormattedAreaPair>" + strItems + "</FormattedAreaPair>";
    const std::string strReport = "<r>" + strItems + "</r>";
    ThreadCountingSource source(strReport);
    ReportStreamOptions options;
    options.nBatchBytes = 300;
    options.nWindowBytes = 4096;
    options.nReportBytes = nReportBytes;
    std::int32_t nEntries = 0;
    EXPECT_TRUE(StreamReport(source, {}, &nEntries, options));
    EXPECT_EQ(nEntries, 200);
    return source.MostThreads();
}

TEST(ParseThreads, NoneForAReportSmallerThanTheyPayFor) {
    PinnedToProcessors pinned(2);
    if (!pinned.Pinned()) GTEST_SKIP() << "this machine lets the test use one processor";
    const int nBefore = ProcessThreads();
    EXPECT_EQ(MostThreadsWhileRead(kThreadedReportBytes - 1), nBefore);
    EXPECT_GT(MostThreadsWhileRead(kThreadedReportBytes), nBefore);
    EXPECT_GT(MostThreadsWhileRead(kReportSizeUnknown), nBefore);
}

}  // namespace
}  // namespace tarvex
