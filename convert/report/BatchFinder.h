#pragma once
// Finds where the stream reader's batches end: a batch is a run of complete
// siblings at the levels the walk descends through, from where the last one
// ended to the first place past the batch size where only containers are
// open. Inside the pairs the end is guessed at the first pair end tag past
// the size, the parse checking the guess; elsewhere, or when a guess was
// wrong, every token is followed. Only the reading thread uses it.

#include "report/ReportReadResult.h"
#include "report/ReportTokenizer.h"
#include "report/ReportWindow.h"

#include <cstddef>
#include <cstdint>

namespace tarvex {

// A batch: the bytes from the finder's start to nEnd.
struct Batch {
    std::uint64_t nEnd = 0;  // file offset past its last byte
    bool bFinal = false;     // runs to the end of the file
    bool bGuessed = false;   // its end is a guess, to be checked by the parse
    bool bLost = false;      // the rest of the file, where the scanner met a token it cannot follow
    ScanState after;         // at its end: the containers open there
};

class BatchFinder {
public:
    BatchFinder(ReportWindow& window, std::size_t nBatchBytes, bool bGuessEnds);

    // The batches begin at nOffset (past a byte-order mark) outside every element.
    void BeginAt(std::uint64_t nOffset);
    // Back to an earlier batch's start, with the scanner as it was there.
    void BeginAgainAt(const ScanState& scan);

    // The next batch, its end guessed where that is allowed; a failure of the
    // window (a read, the memory, a node too large) is the result.
    ReportReadResult Next(Batch& batch);
    // The next batch, its end found token by token.
    ReportReadResult Scanned(Batch& batch);
    // Everything left, read whole: the end of the file, or what follows a
    // batch the parser refused, for the refusal the whole document would give.
    ReportReadResult RestOfFile(Batch& batch);
    // The next batch begins where this one ends.
    void MovePast(Batch& batch);

    std::uint64_t Start() const { return m_scan.nOffset; }
    // The scanner at the start: its open containers are the batch's ancestors.
    const ScanState& StartScan() const { return m_scan; }

private:
    // Where a scan of the batch stands: at state, in the node from nNodeStart,
    // the batch ending past nBatchBytes.
    struct ScanAt {
        const ScanState& state;
        std::uint64_t nNodeStart;
        std::size_t nBatchBytes;
    };

    ReportReadResult Guessed(Batch& batch, bool& bFound);
    ReportReadResult MoreAfterToken(const ScanAt& at, std::uint64_t nTokenStart, bool& bMore);
    ReportReadResult LostAt(const ScanState& state, Batch& batch);
    // More bytes of a batch the window does not fill.
    ReportReadResult Fill(bool& bMore) { return m_window.Fill(m_scan.nOffset, bMore); }
    // More bytes of the batch whose scan stands at at; a batch that fills the
    // window is measured first and the window grown to hold it.
    ReportReadResult FillFor(const ScanAt& at, bool& bMore);
    // More bytes of the rest of the file, read whole.
    ReportReadResult FillToTheEnd(bool& bMore);

    ReportWindow& m_window;
    const std::size_t m_nBatchBytes;
    const bool m_bGuessEnds;
    ScanState m_scan;  // at the next batch's start
};

}  // namespace tarvex
