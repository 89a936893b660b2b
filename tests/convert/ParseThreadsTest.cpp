// How many workers parse a report beside the reading thread follows the
// processors the process may run on, not the machine's count: a process
// pinned to one processor parses on its own thread, and on two a second
// worker would only take turns with the reading thread.

#include "report/BatchParseQueue.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tarvex
