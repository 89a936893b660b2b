#pragma once
// How far a batch that fills the stream's window runs, found before the
// window grows for it: the source is read ahead in small pieces, its tokens
// followed as the batch finder follows them, and nothing of it is held. So
// the window grows once, to hold that batch and no more, and a node the
// memory cannot hold is refused by its own size before it is read whole.
// Only the reading thread uses it.

#include "report/ReportReadResult.h"
#include "report/ReportTokenizer.h"
#include "report/ReportWindow.h"

#include <cstddef>
#include <cstdint>

namespace tarvex {

// What the window must hold for the batch.
struct BatchExtent {
    std::uint64_t nEnd = 0;        // file offset past its last byte (the file's end for the rest of it)
    std::uint64_t nNodeBytes = 0;  // of the node that outgrew the window, to its end
    std::size_t nRoomAfter = 0;    // for the end tags of the containers open at the batch's end
};

// Whether a batch from nBatchStart ends at state: only after markup, where
// only containers are open, and not before nBatchBytes.
inline bool EndsBatch(const ScanState& state, std::uint64_t nBatchStart, std::size_t nBatchBytes) {
    return state.nDepth == state.open.size() && state.bAfterTag && state.nOffset - nBatchStart >= nBatchBytes;
}

// The batch from nBatchStart whose scan stands at state (a token's start),
// up to its end, or to the end of the file where it runs there or the
// scanner cannot follow a token. nNodeStart: the start of the node the scan
// is in. The source is put back at the window's end; a failure (a read, the
// memory, a NUL read ahead) is kept by the window.
[[nodiscard]] ReportReadResult MeasureBatch(ReportWindow& window, ScanState state, std::uint64_t nBatchStart,
                                            std::size_t nBatchBytes, std::uint64_t nNodeStart, BatchExtent& extent);

// The rest of the file after the window's bytes, to its end.
[[nodiscard]] ReportReadResult MeasureRestOfFile(ReportWindow& window, std::uint64_t nNodeStart, BatchExtent& extent);

}  // namespace tarvex
