#pragma once
// How far a run has come, as its platform is told it, and when the front
// ends show it: a run that is over within a moment shows nothing at all.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace tarvex {

struct ConversionProgress {
    std::uint64_t nBytesRead = 0;          // of the report, the furthest read so far
    std::uint64_t nBytesTotal = 0;         // the report's size when it was opened
    std::chrono::milliseconds working{0};  // since the run began, or went on after the date dialog

    // The part read, from 0 to nScale.
    int PartRead(int nScale) const {
        if (nBytesTotal == 0) return nScale;
        const double fPart = static_cast<double>(std::min(nBytesRead, nBytesTotal)) / static_cast<double>(nBytesTotal);
        return static_cast<int>(fPart * nScale);
    }
};

// The platform's answer: the user may have asked to stop (Cancel, Esc).
enum class ProgressAnswer {
    Continue,
    Stop,  // the run ends at its next read, as if nothing had been started
};

// The platform hears of progress at most this often: often enough for a
// window to repaint and take its input, seldom enough to cost nothing.
inline constexpr std::chrono::milliseconds kProgressInterval{5};
// A run working this long shows a busy cursor.
inline constexpr std::chrono::milliseconds kBusyCursorAfter{500};
// A run working this long shows how far it is, with a way to stop it.
inline constexpr std::chrono::milliseconds kProgressShownAfter{1000};

}  // namespace tarvex
