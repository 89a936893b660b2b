#pragma once
// A thread on a stack of the size its starter asks for, given back to the
// system when the thread is joined. The system's default stack costs 8 MB of
// address space on Linux, and the C library keeps the stacks it made mapped
// after their threads end: under a limit of the address space that is memory
// the reading thread can no longer have.

#include <pthread.h>

#include <cstddef>

namespace tarvex {

class WorkerThread {
public:
    using Entry = void (*)(void* pArgument);

    WorkerThread() = default;
    // Waits for the thread, if one was started.
    ~WorkerThread() { Join(); }
    WorkerThread(WorkerThread&& other) noexcept
        : m_thread(other.m_thread),
          m_bStarted(other.m_bStarted),
          m_pStack(other.m_pStack),
          m_nStackBytes(other.m_nStackBytes) {
        other.m_bStarted = false;
        other.m_pStack = nullptr;
    }
    WorkerThread& operator=(WorkerThread&&) = delete;
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Runs entry(pArgument) on a new thread with nStackBytes of stack; false,
    // and no thread, when the system or the memory cannot start one.
    [[nodiscard]] bool Start(Entry entry, void* pArgument, std::size_t nStackBytes);
    // Waits for the thread to end and gives its stack back.
    void Join();

private:
    pthread_t m_thread{};
    bool m_bStarted = false;
    // The stack mapped for the thread, where this system lets it be given.
    void* m_pStack = nullptr;
    std::size_t m_nStackBytes = 0;
};

}  // namespace tarvex
