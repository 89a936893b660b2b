#include "report/AvailableMemory.h"

#include <cstdio>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarvex {
namespace {

#ifdef _WIN32
[[nodiscard]] std::optional<std::uint64_t> SystemAvailableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status)) return std::nullopt;
    // A 32-bit process runs out of address space long before the machine
    // runs out of memory.
    return status.ullAvailPhys < status.ullAvailVirtual ? status.ullAvailPhys : status.ullAvailVirtual;
}
#elif defined(__linux__)
// MemAvailable: what can be allocated without swapping, page cache included.
[[nodiscard]] std::optional<std::uint64_t> SystemAvailableMemory() {
    std::FILE* pFile = std::fopen("/proc/meminfo", "re");
    if (!pFile) return std::nullopt;
    std::optional<std::uint64_t> available;
    char szLine[256];
    while (std::fgets(szLine, sizeof szLine, pFile)) {
        unsigned long long nKilobytes = 0;
        if (std::sscanf(szLine, "MemAvailable: %llu kB", &nKilobytes) == 1) {
            available = static_cast<std::uint64_t>(nKilobytes) * 1024;
            break;
        }
    }
    std::fclose(pFile);
    return available;
}
#else
[[nodiscard]] std::optional<std::uint64_t> SystemAvailableMemory() { return std::nullopt; }
#endif

// Built on first use, so it exists whenever a caller sets or asks it.
AvailableMemoryProbe& Probe() {
    static AvailableMemoryProbe probe;
    return probe;
}

}  // namespace

std::optional<std::uint64_t> AvailableMemoryBytes() {
    const AvailableMemoryProbe& probe = Probe();
    return probe ? probe() : SystemAvailableMemory();
}

void SetAvailableMemoryProbe(AvailableMemoryProbe probe) { Probe() = std::move(probe); }

}  // namespace tarvex
