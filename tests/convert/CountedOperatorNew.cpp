// operator new and delete for a test program whose AllocationFault counts
// them too. The aligned forms are left as the library has them.

#include "AllocationFaults.h"

#include <cstdlib>
#include <new>

namespace {

void* Allocate(std::size_t nSize) {
    if (tarvex::test::AllocationFault::FailsNow()) return nullptr;
    return std::malloc(nSize ? nSize : 1);
}

void* AllocateOrThrow(std::size_t nSize) {
    if (void* p = Allocate(nSize)) return p;
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t nSize) { return AllocateOrThrow(nSize); }
void* operator new[](std::size_t nSize) { return AllocateOrThrow(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept { return Allocate(nSize); }
void* operator new[](std::size_t nSize, const std::nothrow_t&) noexcept { return Allocate(nSize); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
