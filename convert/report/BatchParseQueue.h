#pragma once
// Parses a report's batches on worker threads, so that the reading thread
// finds the next batches and walks the parsed ones while others are parsed.
// Batches are handed back in the order they were handed on.

#include "report/BatchRows.h"
#include "report/WorkerThread.h"
#include "text/TextDecoding.h"

#include <pugixml.hpp>

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tarvex {

// One batch's bytes, filled by the reading thread, and the document a worker
// parsed from them, with the rows walked from it where that was asked. A job
// in a queue belongs to the reading thread from NextToFill to HandOn and
// again once Oldest has returned it, and to the worker that parses it in
// between.
struct ParseJob {
    std::unique_ptr<char[]> pBytes;
    std::size_t nCapacity = 0;
    std::size_t nSize = 0;
    pugi::xml_document document;
    pugi::xml_parse_result parsed;

    // Set with the bytes: whether the walk makes the batch's rows where it is
    // parsed, decoding their texts so.
    bool bMakeRows = false;
    TextDecoding decoding;
    // Set where it was parsed: the rows, when they were made, and whether the
    // memory ran out while they were made.
    bool bRowsMade = false;
    bool bRowsOutOfMemory = false;
    BatchRows rows;

    // Room for nSize bytes (its storage kept from batch to batch); null when
    // the memory cannot hold them.
    [[nodiscard]] char* Reserve(std::size_t nSize);
};

// Every member function is the reading thread's; the workers run Work.
class BatchParseQueue {
public:
    // Done with each job right after its parse, on the thread that parsed it.
    using AfterParse = std::function<void(ParseJob&)>;

    // nThreads workers parsing with the given options, at most nJobs batches
    // in hand; null when the system cannot start a thread or the memory
    // cannot hold the queue.
    [[nodiscard]] static std::unique_ptr<BatchParseQueue> Start(unsigned nThreads, std::size_t nJobs,
                                                                unsigned nParseOptions, AfterParse afterParse = {});

    // Ends the workers; batches still in hand are dropped.
    ~BatchParseQueue();
    BatchParseQueue(const BatchParseQueue&) = delete;
    BatchParseQueue& operator=(const BatchParseQueue&) = delete;

    bool Empty() const { return m_nHandedBack == m_nHandedOn; }
    bool Full() const { return m_nHandedOn - m_nHandedBack == m_jobs.size(); }
    // The job to fill next; only when the queue is not full.
    ParseJob& NextToFill() { return m_jobs[m_nHandedOn % m_jobs.size()]; }
    // The job from NextToFill, filled, to be parsed.
    void HandOn();
    // The oldest job handed on, once parsed: waits for it when bWait (parsing
    // jobs no worker has begun meanwhile), else null while it is being
    // parsed. Only when the queue is not empty.
    ParseJob* Oldest(bool bWait);
    // The oldest job done with; its storage is reused.
    void HandBack();
    // Every job in hand dropped: those not begun at once, those being parsed
    // once their parse ends.
    void DropAll();

private:
    BatchParseQueue(std::size_t nJobs, unsigned nParseOptions, AfterParse afterParse);
    void ParseNext(std::unique_lock<std::mutex>& lock);
    static void Work(void* pQueue);

    // Set once, before the workers start.
    const unsigned m_nParseOptions;
    const AfterParse m_afterParse;
    std::vector<ParseJob> m_jobs;  // each as ParseJob says
    // Guarded by m_mutex.
    std::vector<bool> m_parsed;   // by job
    std::size_t m_nHandedOn = 0;  // written by the reading thread alone, so it reads it unlocked
    std::size_t m_nTaken = 0;     // jobs a worker (or the waiting reading thread) has begun
    bool m_bStop = false;
    // The reading thread's alone (DropAll sets it under the lock).
    std::size_t m_nHandedBack = 0;
    std::mutex m_mutex;
    std::condition_variable m_workWaiting;
    std::condition_variable m_jobParsed;
    std::vector<WorkerThread> m_workers;
};

// How many workers parse a report beside the reading thread on this machine,
// by the processors this process may run on: none on a single one.
unsigned ParseThreadsForThisMachine();

}  // namespace tarvex
