#pragma once
// A report that arrives slowly, as from a busy network share: the file's
// bytes a few at a time, each read after a pause. Runs over it last long
// enough to show their progress, be cancelled and keep a window answering,
// from a report of a few kilobytes.

#include "report/ReportByteSource.h"
#include "run/PriceConversion.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tarvex::test {

class SlowReportSource final : public ReportByteSource {
public:
    // *pnHandedOut (when given) counts the bytes handed out.
    SlowReportSource(ReportByteSource& file, std::size_t nPiece, std::chrono::milliseconds pause,
                     std::uint64_t* pnHandedOut = nullptr)
        : m_file(file), m_nPiece(nPiece), m_pause(pause), m_pnHandedOut(pnHandedOut) {}
    long ReadSome(char* pTo, std::size_t nRoom) override;
    bool Seek(std::uint64_t nOffset) override { return m_file.Seek(nOffset); }
    ReportReadResult Finish() override { return m_file.Finish(); }

private:
    ReportByteSource& m_file;
    std::size_t m_nPiece;
    std::chrono::milliseconds m_pause;
    std::uint64_t* m_pnHandedOut;
};

// Seams under which every report is read that way.
ConversionSeams SlowReports(std::size_t nPiece, std::chrono::milliseconds pause, std::uint64_t* pnHandedOut = nullptr);

}  // namespace tarvex::test
