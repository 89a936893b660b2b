#pragma once
// The memory a report's load needs, held against what the system can give.

#include "reference/ReportDocument.h"

#include <cstdint>
#include <optional>

namespace tarvex {

// A report of nFileSize bytes that the memory at hand can't hold: the
// TooLarge refusal; none when it may be read.
std::optional<ReportReadResult> RefuseIfTooLarge(std::uint64_t nFileSize);

}  // namespace tarvex
