#include "report/BatchFinder.h"

#include "report/BatchMeasure.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tarvex {
namespace {

const std::string kAreaPairEnd = "</" + std::string(kAreaPairName) + ">";
// The first batch's size at most.
constexpr std::size_t kFirstBatchBytes = 4096;

}  // namespace

BatchFinder::BatchFinder(ReportWindow& window, std::size_t nBatchBytes, bool bGuessEnds)
    : m_window(window), m_nBatchBytes(nBatchBytes), m_bGuessEnds(bGuessEnds) {}

void BatchFinder::BeginAt(std::uint64_t nOffset) {
    m_scan = ScanState();
    m_scan.nOffset = nOffset;
}

void BatchFinder::BeginAgainAt(const ScanState& scan) { m_scan = scan; }

ReportReadResult BatchFinder::Next(Batch& batch) {
    if (const ReportReadResult& failure = m_window.Failure(); !failure) return failure;
    // Only among the sixth-level pairs does a pair's end tag end a sibling.
    if (m_bGuessEnds && m_scan.open.size() == kContainerLevels) {
        bool bFound = false;
        if (const ReportReadResult guessed = Guessed(batch, bFound); !guessed || bFound) return guessed;
    }
    return Scanned(batch);
}

// A guess: the first pair end tag past the batch size closes a sixth-level
// pair, so that the same containers are open after it.
ReportReadResult BatchFinder::Guessed(Batch& batch, bool& bFound) {
    std::uint64_t nFrom = m_scan.nOffset + m_nBatchBytes;
    for (;;) {
        const std::uint64_t nEnd = m_window.End();
        if (nFrom < nEnd) {
            const char* pEnd = FindBytes(m_window.At(nFrom), m_window.At(nEnd), kAreaPairEnd);
            // The parser takes a buffer's last byte for its end: a batch ends
            // only where a byte is known to follow.
            if (pEnd && pEnd + kAreaPairEnd.size() < m_window.At(nEnd)) {
                batch = Batch();
                batch.nEnd = nFrom + static_cast<std::uint64_t>(pEnd - m_window.At(nFrom)) + kAreaPairEnd.size();
                batch.bGuessed = true;
                batch.after.open = m_scan.open;
                bFound = true;
                return {};
            }
            // A tag may straddle the window's end.
            nFrom = pEnd ? nFrom + static_cast<std::uint64_t>(pEnd - m_window.At(nFrom))
                         : std::max(nFrom, nEnd - std::min<std::uint64_t>(nEnd, kAreaPairEnd.size() - 1));
        }
        // A batch that fills the window is left to the scanner, which may
        // grow it for one large node.
        if (m_scan.nOffset <= m_window.Base() && m_window.Full()) return {};
        bool bMore = false;
        if (const ReportReadResult filled = Fill(bMore); !filled || !bMore) return filled;
    }
}

ReportReadResult BatchFinder::Scanned(Batch& batch) {
    // The batch that holds the root's start tag is scanned token by token and
    // the later ones mostly found by a guess: it is kept short.
    const std::size_t nBatchBytes = m_scan.open.empty() ? std::min(m_nBatchBytes, kFirstBatchBytes) : m_nBatchBytes;
    // A rest of the file shorter than a batch is one batch, found without
    // the scan (a small report is nothing else).
    for (bool bMore = true; bMore && m_window.End() - m_scan.nOffset < m_nBatchBytes;)
        if (const ReportReadResult filled = FillFor(ScanAt{m_scan, m_scan.nOffset, m_nBatchBytes}, bMore); !filled)
            return filled;
    if (m_window.AtEnd() && m_window.End() - m_scan.nOffset < m_nBatchBytes) return RestOfFile(batch);
    ScanState state = m_scan;
    // The node the scan is in: what begins where only containers are open.
    std::uint64_t nNodeStart = m_scan.nOffset;
    for (;;) {
        bool bMore = false;
        if (state.nOffset >= m_window.End()) {
            if (const ReportReadResult filled = FillFor(ScanAt{state, nNodeStart, nBatchBytes}, bMore); !filled)
                return filled;
            if (!bMore) return RestOfFile(batch);
            continue;
        }
        if (state.nDepth == state.open.size() && state.bAfterTag) nNodeStart = state.nOffset;
        const std::uint64_t nTokenStart = state.nOffset;
        const ScanStep step = ScanToken(state, m_window.Bytes());
        if (step == ScanStep::Lost) return LostAt(state, batch);
        if (step == ScanStep::NeedMore) {
            const ReportReadResult more = MoreAfterToken(ScanAt{state, nNodeStart, nBatchBytes}, nTokenStart, bMore);
            if (!more) return more;
            // A markup token the file's end cuts short.
            if (!bMore && state.nOffset == nTokenStart) return LostAt(state, batch);
            continue;
        }
        if (EndsBatch(state, m_scan.nOffset, nBatchBytes)) {
            // A batch ends only where a byte is known to follow.
            if (state.nOffset == m_window.End()) {
                if (const ReportReadResult filled = FillFor(ScanAt{state, nNodeStart, nBatchBytes}, bMore); !filled)
                    return filled;
                if (!bMore) return RestOfFile(batch);
            }
            batch = Batch();
            batch.nEnd = state.nOffset;
            batch.after = std::move(state);
            return {};
        }
    }
}

// A token is scanned again from its start once the bytes after it have at
// least doubled, so that a long one costs no more than twice its length
// however small the reads; a window grown for the batch holds it whole.
ReportReadResult BatchFinder::MoreAfterToken(const ScanAt& at, std::uint64_t nTokenStart, bool& bMore) {
    const std::uint64_t nWanted = m_window.End() + (m_window.End() - nTokenStart) + 1;
    bMore = false;
    for (bool bFilled = true; bFilled && m_window.End() < nWanted && !(bMore && m_window.FullFrom(m_scan.nOffset));) {
        if (const ReportReadResult filled = FillFor(at, bFilled); !filled) return filled;
        bMore = bMore || bFilled;
    }
    return {};
}

ReportReadResult BatchFinder::FillFor(const ScanAt& at, bool& bMore) {
    if (m_window.FullFrom(m_scan.nOffset) && !m_window.AtEnd()) {
        BatchExtent extent;
        if (const ReportReadResult measured =
                MeasureBatch(m_window, at.state, m_scan.nOffset, at.nBatchBytes, at.nNodeStart, extent);
            !measured)
            return measured;
        if (const ReportReadResult grown = m_window.GrowTo(extent.nEnd, extent.nRoomAfter, extent.nNodeBytes); !grown)
            return grown;
    }
    return Fill(bMore);
}

ReportReadResult BatchFinder::FillToTheEnd(bool& bMore) {
    if (m_window.FullFrom(m_scan.nOffset) && !m_window.AtEnd()) {
        BatchExtent extent;
        if (const ReportReadResult measured = MeasureRestOfFile(m_window, m_scan.nOffset, extent); !measured)
            return measured;
        if (const ReportReadResult grown = m_window.GrowTo(extent.nEnd, 0, extent.nNodeBytes); !grown) return grown;
    }
    return Fill(bMore);
}

// The rest of the file, from a token at state the scanner cannot follow. A
// token that only looked cut short, as a short one at the file's end does
// before the end is known, is no loss.
ReportReadResult BatchFinder::LostAt(const ScanState& state, Batch& batch) {
    ScanState atTheEnd = state;
    const bool bLost = !m_window.AtEnd() || ScanToken(atTheEnd, m_window.Bytes()) == ScanStep::Lost;
    const ReportReadResult rest = RestOfFile(batch);
    batch.bLost = bLost;
    return rest;
}

ReportReadResult BatchFinder::RestOfFile(Batch& batch) {
    for (bool bMore = true; bMore;)
        if (const ReportReadResult filled = FillToTheEnd(bMore); !filled) return filled;
    batch = Batch();
    batch.nEnd = m_window.End();
    batch.bFinal = true;
    return {};
}

void BatchFinder::MovePast(Batch& batch) {
    if (batch.bGuessed) {
        m_scan.open = std::move(batch.after.open);
        m_scan.nDepth = m_scan.open.size();
    } else if (!batch.bFinal) {
        m_scan = std::move(batch.after);
    }
    m_scan.nOffset = batch.nEnd;
}

}  // namespace tarvex
