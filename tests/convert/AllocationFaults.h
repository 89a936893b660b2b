#pragma once
// Memory that runs out where a test says, to show what each step does then.
// AllocationFault fails one allocation, or a few in a row, counted from its
// making by every thread: the XML library's, and operator new's too in a test
// program that links CountedOperatorNew.cpp. XmlMemoryBudget lets the XML library hold no
// more than a given number of bytes at once, as a limit of the process would.

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <thread>

namespace tarvex::test {

class AllocationFault {
public:
    explicit AllocationFault(int nFailAt, int nFailing = 1)
        : m_allocate(pugi::get_memory_allocation_function()), m_deallocate(pugi::get_memory_deallocation_function()) {
        s_nLeft = nFailAt;
        s_nFailing = nFailing;
        s_allocate = m_allocate;
        s_maker = std::this_thread::get_id();
        s_bFailedOnMaker = false;
        pugi::set_memory_management_functions(AllocateXml, m_deallocate);
        s_bArmed = true;
    }
    ~AllocationFault() {
        s_bArmed = false;
        pugi::set_memory_management_functions(m_allocate, m_deallocate);
    }
    AllocationFault(const AllocationFault&) = delete;
    AllocationFault& operator=(const AllocationFault&) = delete;

    // The first allocation that fails was reached.
    static bool Failed() { return s_nLeft < 0; }
    // Every one that failed was made on another thread than the fault's maker.
    static bool FailedElsewhereOnly() { return Failed() && !s_bFailedOnMaker; }
    // For the allocators: counts an allocation, true for one that fails.
    static bool FailsNow() {
        if (!s_bArmed) return false;
        const int nLeft = s_nLeft.fetch_sub(1);
        if (nLeft > 0 || nLeft <= -s_nFailing) return false;
        if (std::this_thread::get_id() == s_maker) s_bFailedOnMaker = true;
        return true;
    }

private:
    static void* AllocateXml(std::size_t nSize) { return FailsNow() ? nullptr : s_allocate(nSize); }

    static inline std::atomic<bool> s_bArmed{false};
    static inline std::atomic<int> s_nLeft{0};
    static inline int s_nFailing = 1;
    static inline std::thread::id s_maker;
    static inline std::atomic<bool> s_bFailedOnMaker{false};
    static inline pugi::allocation_function s_allocate = nullptr;
    pugi::allocation_function m_allocate;
    pugi::deallocation_function m_deallocate;
};

// Every document made and let go while it lives; its figures are read after.
class XmlMemoryBudget {
public:
    static constexpr std::size_t kUnlimited = ~std::size_t(0);

    explicit XmlMemoryBudget(std::size_t nBudget)
        : m_allocate(pugi::get_memory_allocation_function()), m_deallocate(pugi::get_memory_deallocation_function()) {
        s_nBudget = nBudget;
        s_nHeld = 0;
        s_nMostHeld = 0;
        s_nRefused = 0;
        pugi::set_memory_management_functions(Allocate, Deallocate);
    }
    ~XmlMemoryBudget() { pugi::set_memory_management_functions(m_allocate, m_deallocate); }
    XmlMemoryBudget(const XmlMemoryBudget&) = delete;
    XmlMemoryBudget& operator=(const XmlMemoryBudget&) = delete;

    // The most bytes held at once, and how many allocations the budget refused.
    static std::size_t MostHeld() { return s_nMostHeld; }
    static int Refused() { return s_nRefused; }

private:
    // Each block begins with its size, in room that keeps the block aligned.
    static constexpr std::size_t kHeader = alignof(std::max_align_t);

    static void* Allocate(std::size_t nSize) {
        const std::size_t nHeld = s_nHeld.fetch_add(nSize) + nSize;
        char* const pBlock = nHeld <= s_nBudget ? static_cast<char*>(std::malloc(kHeader + nSize)) : nullptr;
        if (!pBlock) {
            s_nHeld.fetch_sub(nSize);
            ++s_nRefused;
            return nullptr;
        }
        for (std::size_t nMost = s_nMostHeld; nHeld > nMost && !s_nMostHeld.compare_exchange_weak(nMost, nHeld);) {
        }
        *reinterpret_cast<std::size_t*>(pBlock) = nSize;
        return pBlock + kHeader;
    }
    static void Deallocate(void* p) {
        char* const pBlock = static_cast<char*>(p) - kHeader;
        s_nHeld.fetch_sub(*reinterpret_cast<std::size_t*>(pBlock));
        std::free(pBlock);
    }

    static inline std::size_t s_nBudget = kUnlimited;
    static inline std::atomic<std::size_t> s_nHeld{0};
    static inline std::atomic<std::size_t> s_nMostHeld{0};
    static inline std::atomic<int> s_nRefused{0};
    pugi::allocation_function m_allocate;
    pugi::deallocation_function m_deallocate;
};

}  // namespace tarvex::test
