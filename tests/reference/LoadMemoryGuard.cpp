#include "reference/LoadMemoryGuard.h"

#include "report/AvailableMemory.h"

#include <algorithm>
#include <limits>

namespace tarvex {
namespace {

// Loading takes the file's bytes and the document built over them: measured,
// about 2.6 times the file's size at the peak of a conversion.
constexpr std::uint64_t kLoadNeedTenthsPerByte = 26;
constexpr std::uint64_t kGigabyte = 1000000000;

}  // namespace

// A report the memory at hand can't hold is refused before any of it is
// read, not left to grow until the system kills the process.
std::optional<ReportReadResult> RefuseIfTooLarge(std::uint64_t nFileSize) {
    constexpr std::uint64_t kLargestCounted = std::numeric_limits<std::uint64_t>::max() / kLoadNeedTenthsPerByte;
    const std::uint64_t nNeeded = nFileSize > kLargestCounted ? std::numeric_limits<std::uint64_t>::max()
                                                              : nFileSize * kLoadNeedTenthsPerByte / 10;
    const bool bAddressable = nNeeded <= std::numeric_limits<std::size_t>::max();
    const std::optional<std::uint64_t> available = AvailableMemoryBytes();
    if (bAddressable && (!available || nNeeded <= *available)) return std::nullopt;
    ReportReadResult result = MakeReportReadFailure(ReportReadStatus::TooLarge);
    result.nGigabytesNeeded = std::max<std::uint64_t>(1, (nNeeded + kGigabyte - 1) / kGigabyte);
    return result;
}

}  // namespace tarvex
