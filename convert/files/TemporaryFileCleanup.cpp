#include "files/TemporaryFileCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>
#include <optional>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace tarvex {
namespace {

using PathChar = std::filesystem::path::value_type;

// Fixed room, so that the handler touches nothing but these arrays.
constexpr int kSlots = 4;
constexpr std::size_t kLongestPath = 4096;

struct Slot {
    std::atomic<bool> bListed{false};
    PathChar szPath[kLongestPath];
};

Slot g_slots[kSlots];
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler reads the flags");

#ifndef _WIN32
// Who ends the process at a signal: the signal's handler, or, once a file
// takes its target's place, the run itself.
enum InterruptState : int {
    kSignalsEnd,    // a signal ends the process
    kSignalEnding,  // a handler is ending it
    kHeld,          // a file takes or took its place: a signal waits
};
std::atomic<int> g_nInterruptState{kSignalsEnd};
std::atomic<int> g_nHeldSignal{0};  // the signal that came while held
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the state");

// Holds are counted by ordinary threads only; the handler reads the state.
std::mutex g_holdLock;
int g_nHolds = 0;

extern "C" void RemoveListedFilesAndEnd(int nSignal) {
    for (int nState = kSignalsEnd; !g_nInterruptState.compare_exchange_strong(nState, kSignalEnding);
         nState = kSignalsEnd) {
        if (nState == kSignalEnding) return;  // another thread's handler ends the process
        // Kept for ReleaseInterruptions, unless the hold ended meanwhile.
        g_nHeldSignal.store(nSignal);
        if (g_nInterruptState.load() == kHeld) return;
    }
    for (Slot& slot : g_slots)
        if (slot.bListed.load(std::memory_order_acquire)) ::unlink(slot.szPath);  // async-signal-safe
    // The default action, so the parent sees the process end by this signal.
    std::signal(nSignal, SIG_DFL);
    std::raise(nSignal);
}

void InstallFor(int nSignal) {
    struct sigaction current {};
    if (::sigaction(nSignal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveListedFilesAndEnd;
    sigemptyset(&cleanup.sa_mask);
    // The other ending signals wait until the files are gone.
    sigaddset(&cleanup.sa_mask, SIGINT);
    sigaddset(&cleanup.sa_mask, SIGTERM);
    sigaddset(&cleanup.sa_mask, SIGHUP);
    sigdelset(&cleanup.sa_mask, nSignal);  // so that raising it again ends the process at once
    cleanup.sa_flags = SA_NODEFER;
    ::sigaction(nSignal, &cleanup, nullptr);
}
#endif

}  // namespace

void InstallTemporaryFileCleanup() {
#ifndef _WIN32
    {
        const std::lock_guard<std::mutex> lock(g_holdLock);
        g_nHolds = 0;
        g_nHeldSignal.store(0);
        g_nInterruptState.store(kSignalsEnd);
    }
    InstallFor(SIGINT);
    InstallFor(SIGTERM);
    InstallFor(SIGHUP);
#endif
}

#ifndef _WIN32
void HoldInterruptions() {
    const std::lock_guard<std::mutex> lock(g_holdLock);
    if (g_nHolds++ > 0) return;
    for (int nState = kSignalsEnd; !g_nInterruptState.compare_exchange_strong(nState, kHeld); nState = kSignalsEnd) {
        if (nState == kHeld) return;
        // A signal's handler on another thread is ending the process: no
        // file may take its place now.
        for (;;) ::pause();
    }
}

void ReleaseInterruptions() {
    const std::lock_guard<std::mutex> lock(g_holdLock);
    if (g_nHolds == 0 || --g_nHolds > 0) return;
    g_nInterruptState.store(kSignalsEnd);
    if (const int nSignal = g_nHeldSignal.exchange(0)) std::raise(nSignal);
}

void EndHeldInterruptions() {
    const std::lock_guard<std::mutex> lock(g_holdLock);
    if (g_nHolds == 0) return;
    g_nHolds = 0;
    g_nInterruptState.store(kSignalsEnd);
    if (const int nSignal = g_nHeldSignal.exchange(0)) std::raise(nSignal);
}
#else
namespace {

// Both under TemporaryFileCommitLock.
int g_nHolds = 0;
std::optional<unsigned> g_nHeldExitCode;  // a console event came while held

[[noreturn]] void EndNow(std::unique_lock<std::mutex>& commit, unsigned nExitCode) {
    // Never released: nothing may start taking its place after this.
    commit.release();
    TerminateProcess(GetCurrentProcess(), nExitCode);
    for (;;) Sleep(INFINITE);
}

}  // namespace

std::mutex& TemporaryFileCommitLock() {
    static std::mutex commitLock;
    return commitLock;
}

void HoldInterruptions() {
    const std::lock_guard<std::mutex> commit(TemporaryFileCommitLock());
    ++g_nHolds;
}

void ReleaseInterruptions() {
    std::unique_lock<std::mutex> commit(TemporaryFileCommitLock());
    if (g_nHolds == 0 || --g_nHolds > 0 || !g_nHeldExitCode) return;
    EndNow(commit, *g_nHeldExitCode);
}

void EndHeldInterruptions() {
    std::unique_lock<std::mutex> commit(TemporaryFileCommitLock());
    if (g_nHolds == 0) return;
    g_nHolds = 0;
    if (g_nHeldExitCode) EndNow(commit, *g_nHeldExitCode);
}

void EndProcessWithoutTemporaryFiles(unsigned nExitCode) {
    std::unique_lock<std::mutex> commit(TemporaryFileCommitLock());
    if (g_nHolds > 0) {
        g_nHeldExitCode = nExitCode;
        return;
    }
    EndNow(commit, nExitCode);
}
#endif

TemporaryFileListing::TemporaryFileListing(const std::filesystem::path& path) : m_nSlot(-1) {
    const auto& native = path.native();
    if (native.size() >= kLongestPath) return;
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = g_slots[i];
        if (slot.bListed.load(std::memory_order_relaxed)) continue;
        std::memcpy(slot.szPath, native.c_str(), (native.size() + 1) * sizeof(PathChar));
        slot.bListed.store(true, std::memory_order_release);
        m_nSlot = i;
        return;
    }
}

TemporaryFileListing::~TemporaryFileListing() {
    if (m_nSlot >= 0) g_slots[m_nSlot].bListed.store(false, std::memory_order_release);
}

}  // namespace tarvex
