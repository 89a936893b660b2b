#pragma once
// A run's progress and its way to be stopped. The report's bytes are read
// through a MeteredReportSource, which tells the RunProgress how far the
// reading is; the RunProgress passes that on to the platform at most every
// kProgressInterval and keeps the platform's answer. Once the platform has
// asked to stop, every later read fails, so the stream ends at its next read
// and the run throws nothing of what it made into the price file.

#include "report/ReportByteSource.h"
#include "run/ConversionPlatform.h"

#include <chrono>
#include <cstdint>

namespace tarvex {

class RunProgress {
public:
    explicit RunProgress(IConversionPlatform& platform);

    // The size of the report, once it is open.
    void SetTotal(std::uint64_t nBytesTotal) { m_progress.nBytesTotal = nBytesTotal; }
    // The run works on after a pause that was the user's (the date dialog):
    // the busy cursor and the progress wait their time again.
    void Restart();

    // The report has been read up to nBytesRead. Tells the platform when the
    // interval has passed since it was last told; false once it asked to stop.
    [[nodiscard]] bool Tell(std::uint64_t nBytesRead);
    // The same without new bytes read: the run works on after the reading.
    [[nodiscard]] bool Tell() { return Tell(m_progress.nBytesRead); }
    bool StopAsked() const { return m_bStopAsked; }

private:
    using Clock = std::chrono::steady_clock;

    IConversionPlatform& m_platform;
    ConversionProgress m_progress;
    Clock::time_point m_start;
    Clock::time_point m_lastTold;
    bool m_bStopAsked = false;
};

// Stands in front of the report's source and tells each read to a
// RunProgress. Once it has been asked to stop, reading fails (ECANCELED) and
// seeking is refused.
class MeteredReportSource final : public ReportByteSource {
public:
    MeteredReportSource(ReportByteSource& inner, RunProgress& progress) : m_inner(inner), m_progress(progress) {}
    [[nodiscard]] long ReadSome(char* pTo, std::size_t nRoom) override;
    [[nodiscard]] bool Seek(std::uint64_t nOffset) override;
    ReportReadResult Finish() override { return m_inner.Finish(); }

private:
    ReportByteSource& m_inner;
    RunProgress& m_progress;
    std::uint64_t m_nOffset = 0;
    std::uint64_t m_nFurthest = 0;
};

}  // namespace tarvex
