#include "report/WorkerThread.h"

#include <new>

#if !defined(_WIN32)
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tarvex {
namespace {

struct EntryCall {
    WorkerThread::Entry entry;
    void* pArgument;
};

extern "C" void* RunEntryCall(void* pCall) {
    const EntryCall call = *static_cast<EntryCall*>(pCall);
    delete static_cast<EntryCall*>(pCall);
    call.entry(call.pArgument);
    return nullptr;
}

#if !defined(_WIN32)
// The thread-local storage of every module loaded, which the C library puts
// at the top of a stack it is given: a sanitizer's can be larger than the
// stack itself.
std::size_t ThreadLocalBytes() {
    std::size_t nBytes = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* pInfo, std::size_t, void* pnBytes) {
            for (int i = 0; i < pInfo->dlpi_phnum; ++i)
                if (pInfo->dlpi_phdr[i].p_type == PT_TLS)
                    *static_cast<std::size_t*>(pnBytes) += pInfo->dlpi_phdr[i].p_memsz + pInfo->dlpi_phdr[i].p_align;
            return 0;
        },
        &nBytes);
    return nBytes;
}
#endif

}  // namespace

bool WorkerThread::Start(Entry entry, void* pArgument, std::size_t nStackBytes) {
    if (m_bStarted) return false;
    EntryCall* const pCall = new (std::nothrow) EntryCall{entry, pArgument};
    if (!pCall) return false;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        delete pCall;
        return false;
    }
#if defined(_WIN32)
    // Windows lets a thread's stack go when the thread ends.
    const bool bStackSet = pthread_attr_setstacksize(&attributes, nStackBytes) == 0;
#else
    // Mapped here rather than by the C library, which would keep it for the
    // next thread; its lowest page is the guard an overflow faults on.
    const std::size_t nPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    static const std::size_t nThreadLocalBytes = ThreadLocalBytes();
    m_nStackBytes = (nStackBytes + nThreadLocalBytes + nPage - 1) / nPage * nPage + nPage;
    void* const pStack = mmap(nullptr, m_nStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    m_pStack = pStack == MAP_FAILED ? nullptr : pStack;
    const bool bStackSet =
        m_pStack && mprotect(m_pStack, nPage, PROT_NONE) == 0 &&
        pthread_attr_setstack(&attributes, static_cast<char*>(m_pStack) + nPage, m_nStackBytes - nPage) == 0;
#endif
    m_bStarted = bStackSet && pthread_create(&m_thread, &attributes, RunEntryCall, pCall) == 0;
    pthread_attr_destroy(&attributes);
    if (!m_bStarted) {
        delete pCall;
        Join();
    }
    return m_bStarted;
}

void WorkerThread::Join() {
    if (m_bStarted) pthread_join(m_thread, nullptr);
    m_bStarted = false;
#if !defined(_WIN32)
    if (m_pStack) munmap(m_pStack, m_nStackBytes);
    m_pStack = nullptr;
#endif
}

}  // namespace tarvex
