#include "report/BatchParseQueue.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#elif defined(__linux__)
#include <sched.h>
#endif

namespace tarvex {
namespace {

// A worker's parse and walk are loops, not recursions, whatever the nesting:
// they need a few kilobytes, and ample room is left for what a sanitizer adds.
constexpr std::size_t kWorkerStackBytes = 512 * 1024;

}  // namespace

char* ParseJob::Reserve(std::size_t nNeeded) {
    if (nNeeded > nCapacity) {
        // The old block is freed before the new one is asked for, so the two never add up in
        // memory. A document parsed in place from it can't be used after this.
        pBytes.reset();
        nCapacity = 0;
        pBytes.reset(new (std::nothrow) char[nNeeded]);
        if (!pBytes) return nullptr;
        nCapacity = nNeeded;
    }
    nSize = nNeeded;
    return pBytes.get();
}

BatchParseQueue::BatchParseQueue(std::size_t nJobs, unsigned nParseOptions, AfterParse afterParse)
    : m_nParseOptions(nParseOptions), m_afterParse(std::move(afterParse)), m_jobs(nJobs), m_parsed(nJobs, false) {}

std::unique_ptr<BatchParseQueue> BatchParseQueue::Start(unsigned nThreads, std::size_t nJobs, unsigned nParseOptions,
                                                        AfterParse afterParse) {
    try {
        std::unique_ptr<BatchParseQueue> pQueue(new BatchParseQueue(nJobs, nParseOptions, std::move(afterParse)));
        pQueue->m_workers.reserve(nThreads);
        for (unsigned i = 0; i < nThreads; ++i) {
            pQueue->m_workers.emplace_back();
            // The destructor ends the workers that did start.
            if (!pQueue->m_workers.back().Start(&BatchParseQueue::Work, pQueue.get(), kWorkerStackBytes))
                return nullptr;
        }
        return pQueue;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

BatchParseQueue::~BatchParseQueue() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_workWaiting.notify_all();
    for (WorkerThread& worker : m_workers) worker.Join();
}

void BatchParseQueue::HandOn() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The slot may still carry the flag of its last round. Flags are packed bits, so even
        // those of different jobs must be written under the lock.
        m_parsed[m_nHandedOn % m_jobs.size()] = false;
        ++m_nHandedOn;
    }
    m_workWaiting.notify_one();
}

ParseJob* BatchParseQueue::Oldest(bool bWait) {
    const std::size_t nIndex = m_nHandedBack % m_jobs.size();
    std::unique_lock<std::mutex> lock(m_mutex);
    while (bWait && !m_parsed[nIndex]) {
        // Rather than wait, the reading thread parses a job no worker has
        // begun: with few processors the workers fall behind.
        if (m_nTaken < m_nHandedOn)
            ParseNext(lock);
        else
            m_jobParsed.wait(lock);
    }
    return m_parsed[nIndex] ? &m_jobs[nIndex] : nullptr;
}

void BatchParseQueue::HandBack() { ++m_nHandedBack; }

void BatchParseQueue::DropAll() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Lowering the count withdraws the jobs not begun: with 2 handed back, 4 taken and 6 handed
    // on, jobs 4 and 5 go and the wait is for 2 and 3.
    m_nHandedOn = m_nTaken;
    m_jobParsed.wait(lock, [&] {
        for (std::size_t n = m_nHandedBack; n < m_nTaken; ++n)
            if (!m_parsed[n % m_jobs.size()]) return false;
        return true;
    });
    m_nHandedBack = m_nHandedOn;
}

// The next job not begun, parsed with the lock let go meanwhile.
void BatchParseQueue::ParseNext(std::unique_lock<std::mutex>& lock) {
    const std::size_t nIndex = m_nTaken++ % m_jobs.size();
    lock.unlock();
    ParseJob& job = m_jobs[nIndex];
    job.parsed = job.document.load_buffer_inplace(job.pBytes.get(), job.nSize, m_nParseOptions, pugi::encoding_utf8);
    if (m_afterParse) m_afterParse(job);
    lock.lock();
    m_parsed[nIndex] = true;
    m_jobParsed.notify_all();
}

void BatchParseQueue::Work(void* pQueue) {
    BatchParseQueue& queue = *static_cast<BatchParseQueue*>(pQueue);
    std::unique_lock<std::mutex> lock(queue.m_mutex);
    for (;;) {
        queue.m_workWaiting.wait(lock, [&] { return queue.m_bStop || queue.m_nTaken < queue.m_nHandedOn; });
        if (queue.m_bStop) return;
        queue.ParseNext(lock);
    }
}

unsigned ParseThreadsForThisMachine() {
    unsigned nProcessors = 0;
#if defined(_WIN32)
    DWORD_PTR nProcessMask = 0, nSystemMask = 0;
    // Each round clears the lowest set bit, so a mask of binary 1011 counts three.
    if (GetProcessAffinityMask(GetCurrentProcess(), &nProcessMask, &nSystemMask))
        for (; nProcessMask; nProcessMask &= nProcessMask - 1) ++nProcessors;
#elif defined(__linux__)
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) nProcessors = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
    // This may give 0 too, and then the answer is no workers; 3 processors give 2, 8 give 3.
    if (nProcessors == 0) nProcessors = std::thread::hardware_concurrency();
    // The reading thread keeps a processor of its own. Past three workers it
    // is the one that waits: it reads, walks and writes about half the time.
    return nProcessors <= 1 ? 0 : std::min(nProcessors - 1, 3u);
}

}  // namespace tarvex
