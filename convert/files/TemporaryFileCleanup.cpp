#include "files/TemporaryFileCleanup.h"

#include <atomic>
#include <csignal>
#include <cstring>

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
extern "C" void RemoveListedFilesAndEnd(int nSignal) {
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
    InstallFor(SIGINT);
    InstallFor(SIGTERM);
    InstallFor(SIGHUP);
#endif
}

#ifdef _WIN32
std::mutex& TemporaryFileCommitLock() {
    static std::mutex commitLock;
    return commitLock;
}

void EndProcessWithoutTemporaryFiles(unsigned nExitCode) {
    // Never released: nothing may start taking its place after this.
    TemporaryFileCommitLock().lock();
    TerminateProcess(GetCurrentProcess(), nExitCode);
    for (;;) Sleep(INFINITE);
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
