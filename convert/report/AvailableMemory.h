#pragma once
// How much memory the system can still give this process, so that a load too
// large for it is refused with a message instead of ending in the system's
// out-of-memory killer.

#include <cstdint>
#include <functional>
#include <optional>

namespace tarvex {

// Bytes the process can still take without the system running short; none
// when the system does not say.
[[nodiscard]] std::optional<std::uint64_t> AvailableMemoryBytes();

// Replaces where the figure comes from (tests give a figure of their own); an
// empty function asks the system again.
using AvailableMemoryProbe = std::function<std::optional<std::uint64_t>()>;
void SetAvailableMemoryProbe(AvailableMemoryProbe probe);

}  // namespace tarvex
