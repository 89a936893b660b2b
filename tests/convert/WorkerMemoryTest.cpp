// Workers that cannot have the memory or the threads they need leave the
// report to the reading thread, which reads it as one thread does: the same
// rows, or the refusal one thread gives when the memory runs out there too.
// Never a crash, never a row lost or doubled.

#include "AllocationFaults.h"
#include "TestSupport.h"
#include "report/BatchParseQueue.h"
#include "report/ReportByteSource.h"
#include "report/ReportParsing.h"
#include "report/ReportStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <dlfcn.h>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#endif

namespace tarvex {
namespace {

using test::ReportObject;

// Items in batches of a few hundred bytes, so that every worker has several.
std::string ManyItems() {
    std::string strItems;
    for (int i = 0; i < 200; ++i) {
        const std::string strItem = std::to_string(1000 + i);
        strItems += "<FormattedAreaPair><FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" +
                    ReportObject("num11", std::to_string(i) + ".25") + ReportObject("prddsc1", "D" + strItem) +
                    ReportObject("cusprdnum1", strItem) +
                    "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>"
                    "</FormattedAreaPair>";
    }
    for (int i = 0; i < 5; ++i) strItems = "<FormattedAreaPair>" + strItems + "</FormattedAreaPair>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r>" + strItems + "</r>";
}
constexpr std::size_t kItems = 200;

// Each row as one line of its fields.
class KeptRows final : public PriceRowWriter {
public:
    void WriteRow(PriceRow& row) override {
        std::string strRow;
        for (std::string PriceRow::*pField : kEveryPriceRowField) strRow += row.*pField + "|";
        lines.push_back(strRow);
    }
    RowAfterWrite LeavesRow() const override { return RowAfterWrite::Unchanged; }
    std::vector<std::string> lines;
};

// How one read ended: its result and rows, or none for the memory fault it
// threw, which the run's boundary tells as the memory refusal.
struct Read {
    std::optional<ReportReadResult> result;
    std::vector<std::string> rows;
    std::int32_t nEntries = 0;
    // A memory fault is none of the batch's: no worker refuses one.
    ReportStreamStatistics statistics;
};

struct NoFault {};

// The report read with nThreads workers, a Fault made of faultArguments
// living for the read alone.
template <typename Fault = NoFault, typename... FaultArguments>
Read ReadUnder(const std::string& strReport, unsigned nThreads, FaultArguments... faultArguments) {
    Read read;
    KeptRows rows;
    MemoryByteSource source(strReport.data(), strReport.size());
    ReportStreamOptions options;
    options.nBatchBytes = 4000;
    options.nParseThreads = nThreads;
    options.pStatistics = &read.statistics;
    const RowWriterSource rowsFor = [&](const ReportDeclaration&) {
        return ReportRowTarget{&rows, TextEncoding::Utf8};
    };
    try {
        [[maybe_unused]] const Fault fault{faultArguments...};
        read.result = StreamReport(source, rowsFor, &read.nEntries, options);
    } catch (const std::bad_alloc&) {
    }
    read.rows = rows.lines;
    return read;
}

TEST(WorkerMemory, StartGivesNoQueueWhereTheMemoryFails) {
    for (unsigned nThreads : {1u, 2u, 3u}) {
        bool bRefused = false;
        for (int nFailAt = 0;; ++nFailAt) {
            SCOPED_TRACE(testing::Message() << nThreads << " workers, allocation " << nFailAt);
            std::unique_ptr<BatchParseQueue> pQueue;
            bool bFailed = false;
            {
                test::AllocationFault fault(nFailAt);
                EXPECT_NO_THROW(pQueue = BatchParseQueue::Start(nThreads, 2 * nThreads + 2, kReportParseOptions));
                bFailed = test::AllocationFault::Failed();
            }
            if (!bFailed) {
                ASSERT_TRUE(pQueue);
                break;  // the start needed fewer
            }
            if (!pQueue) {
                bRefused = true;
                continue;
            }
            // A queue that did start parses.
            char* const pBytes = pQueue->NextToFill().Reserve(4);
            ASSERT_TRUE(pBytes);
            std::memcpy(pBytes, "<r/>", 4);
            pQueue->HandOn();
            EXPECT_EQ(pQueue->Oldest(true)->parsed.status, pugi::status_ok);
        }
        EXPECT_TRUE(bRefused) << nThreads;
    }
}

// One failed allocation, or two in a row, at every step of a read with
// workers, from the queue's start on: the rows of one thread, or the memory
// refusal. A worker's fault is never the report's: that read ends as one
// thread's does.
TEST(WorkerMemory, EveryFailedAllocationGivesTheRowsOrTheMemoryRefusal) {
    const std::string strReport = ManyItems();
    const Read alone = ReadUnder(strReport, 0);
    ASSERT_TRUE(alone.result && *alone.result);
    ASSERT_EQ(alone.rows.size(), kItems);
    int nWorkerFaults = 0;
    for (int nFailing : {1, 2}) {
        for (unsigned nThreads : {1u, 2u, 3u}) {
            for (int nFailAt = 0;; ++nFailAt) {
                SCOPED_TRACE(testing::Message() << nThreads << " workers, allocation " << nFailAt << " and "
                                                << nFailing - 1 << " after it");
                const Read read = ReadUnder<test::AllocationFault>(strReport, nThreads, nFailAt, nFailing);
                if (!test::AllocationFault::Failed()) {
                    EXPECT_EQ(read.rows, alone.rows);
                    break;  // the read needed fewer
                }
                const bool bOnWorkers = test::AllocationFault::FailedElsewhereOnly();
                nWorkerFaults += bOnWorkers;
                if (bOnWorkers || (read.result && *read.result)) {
                    ASSERT_TRUE(read.result);
                    ASSERT_EQ(read.result->Description(), "");
                    EXPECT_EQ(read.rows, alone.rows);
                    EXPECT_EQ(read.nEntries, static_cast<std::int32_t>(kItems));
                    EXPECT_EQ(read.statistics.nWorkerRefusals, 0u);
                } else if (read.result) {
                    EXPECT_EQ(read.result->status, ReportReadStatus::OutOfMemory) << read.result->Description();
                }
            }
        }
    }
    // Some faults were the workers' alone (the reading thread parses the jobs
    // no worker has begun).
    EXPECT_GT(nWorkerFaults, 0);
}

// The XML library given as much memory as one thread's read needs, or a byte
// less than the workers' read: the workers' documents would take more, and
// the read goes on without them, where a worker's parse fails or where the
// reading thread's own (the last batch's) does.
TEST(WorkerMemory, WorkersReadWhereTheMemoryHoldsOneThreadsRead) {
    const std::string strReport = ManyItems();
    const Read alone = ReadUnder<test::XmlMemoryBudget>(strReport, 0, test::XmlMemoryBudget::kUnlimited);
    ASSERT_TRUE(alone.result && *alone.result);
    ASSERT_EQ(alone.rows.size(), kItems);
    const std::size_t nOneThreadNeeds = test::XmlMemoryBudget::MostHeld();
    for (unsigned nThreads : {1u, 2u, 3u}) {
        ASSERT_TRUE(*ReadUnder<test::XmlMemoryBudget>(strReport, nThreads, test::XmlMemoryBudget::kUnlimited).result);
        const std::size_t nWorkersNeed = test::XmlMemoryBudget::MostHeld();
        for (std::size_t nBudget : {nOneThreadNeeds, nWorkersNeed - 1}) {
            SCOPED_TRACE(testing::Message() << nThreads << " workers, " << nBudget << " bytes");
            const Read read = ReadUnder<test::XmlMemoryBudget>(strReport, nThreads, nBudget);
            ASSERT_TRUE(read.result);
            EXPECT_EQ(read.result->Description(), "");
            EXPECT_EQ(read.rows, alone.rows);
            EXPECT_EQ(read.statistics.nWorkerRefusals, 0u);
            EXPECT_GT(test::XmlMemoryBudget::Refused(), 0) << "the workers fit: the budget shows nothing";
        }
    }
}

#if defined(__GLIBC__)
// While it lives, the threads started past the first nStarting are refused
// as the system refuses one it has no room for: pthread_create of this
// program fails with EAGAIN.
class ThreadsCannotStart {
public:
    explicit ThreadsCannotStart(int nStarting = 0) {
        s_nLeft = nStarting;
        s_bArmed = true;
    }
    ~ThreadsCannotStart() { s_bArmed = false; }
    ThreadsCannotStart(const ThreadsCannotStart&) = delete;
    ThreadsCannotStart& operator=(const ThreadsCannotStart&) = delete;

    static bool RefusesNow() { return s_bArmed && s_nLeft.fetch_sub(1) <= 0; }

private:
    static inline std::atomic<bool> s_bArmed{false};
    static inline std::atomic<int> s_nLeft{0};
};

}  // namespace
}  // namespace tarvex

// Found before the C library's (or a sanitizer's) by every caller in the
// program, which it calls on while no ThreadsCannotStart lives.
extern "C" int pthread_create(pthread_t* pThread, const pthread_attr_t* pAttributes, void* (*pRun)(void*),
                              void* pArgument) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (tarvex::ThreadsCannotStart::RefusesNow() || !create) return EAGAIN;
    return create(pThread, pAttributes, pRun, pArgument);
}

namespace tarvex {
namespace {

TEST(WorkerMemory, ThreadsThatCannotStartLeaveTheReadToOneThread) {
    const std::string strReport = ManyItems();
    const Read alone = ReadUnder(strReport, 0);
    ASSERT_TRUE(alone.result && *alone.result);
    {
        const ThreadsCannotStart cannotStart;
        ASSERT_FALSE(BatchParseQueue::Start(1, 4, kReportParseOptions)) << "a thread started all the same";
    }
    // The first workers started, a later one could not.
    for (unsigned nThreads : {1u, 2u, 3u}) {
        for (unsigned nStarting = 0; nStarting < nThreads; ++nStarting) {
            SCOPED_TRACE(testing::Message() << nThreads << " workers, " << nStarting << " started");
            const ThreadsCannotStart cannotStart(static_cast<int>(nStarting));
            const Read read = ReadUnder(strReport, nThreads);
            ASSERT_TRUE(read.result);
            EXPECT_EQ(read.result->Description(), "");
            EXPECT_EQ(read.rows, alone.rows);
        }
    }
}

// Each worker's stack, as the thread that parsed a job sees it; the reading
// thread's own parses are left out.
struct WorkerStacks {
    struct Stack {
        void* pLowest = nullptr;
        std::size_t nSize = 0;
    };
    std::mutex mutex;
    std::thread::id reader = std::this_thread::get_id();
    std::vector<Stack> stacks;

    void Note() {
        if (std::this_thread::get_id() == reader) return;
        Stack stack;
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            pthread_attr_getstack(&attributes, &stack.pLowest, &stack.nSize);
            pthread_attr_destroy(&attributes);
        }
        const std::lock_guard<std::mutex> lock(mutex);
        stacks.push_back(stack);
    }
};

// Whether the page holding the byte is mapped in this process.
bool Mapped(const char* pByte) {
    const std::uintptr_t nPage = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    void* const pPage = reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(pByte) / nPage * nPage);
    return msync(pPage, nPage, MS_ASYNC) == 0 || errno != ENOMEM;
}

// A worker's stack is address space the reading thread cannot have under a
// limit: with its thread-local storage it is a small part of the system's
// default of 8 MB, and it is given back when the workers end, where the C
// library would keep its own stacks mapped for threads to come.
TEST(WorkerMemory, WorkersRunOnSmallStacksGivenBackAtTheEnd) {
    WorkerStacks workers;
    std::unique_ptr<BatchParseQueue> pQueue =
        BatchParseQueue::Start(3, 8, kReportParseOptions, [&](ParseJob&) { workers.Note(); });
    ASSERT_TRUE(pQueue);
    for (int i = 0; i < 50 && workers.stacks.empty(); ++i) {
        char* const pBytes = pQueue->NextToFill().Reserve(4);
        ASSERT_TRUE(pBytes);
        std::memcpy(pBytes, "<r/>", 4);
        pQueue->HandOn();
        // Left to the workers: waiting here would parse it on this thread.
        while (!pQueue->Oldest(false)) std::this_thread::yield();
        pQueue->HandBack();
    }
    pQueue.reset();
    ASSERT_FALSE(workers.stacks.empty()) << "no worker parsed";
    for (const WorkerStacks::Stack& stack : workers.stacks) {
        ASSERT_GT(stack.nSize, 0u);
        EXPECT_LE(stack.nSize, std::size_t(2) << 20);
        EXPECT_FALSE(Mapped(static_cast<const char*>(stack.pLowest) + stack.nSize / 2)) << "kept mapped";
    }
}
#endif

}  // namespace
}  // namespace tarvex
