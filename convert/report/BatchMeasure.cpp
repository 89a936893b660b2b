#include "report/BatchMeasure.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string_view>

namespace tarvex {
namespace {

// The source is read ahead this much at a time.
constexpr std::size_t kPiece = std::size_t(64) << 10;

// The source read on from an offset a piece at a time, each piece let go once
// scanned; only a markup token longer than a piece is kept whole, in a room
// that grows for it as long as the memory could hold the node around it.
class AheadBytes {
public:
    explicit AheadBytes(ReportWindow& window) : m_window(window), m_source(window.Source()) {}

    ReportReadResult Start(std::uint64_t nOffset) {
        if (!m_source.Seek(nOffset)) return m_window.Fail(SourceFailure(errno));
        m_nBase = nOffset;
        return {};
    }
    // Bytes read on up to nWanted (or the end), those before nKeepFrom let go.
    ReportReadResult ReadOn(std::uint64_t nKeepFrom, std::uint64_t nWanted, std::uint64_t nNodeStart);
    // The source back where the window reads on.
    ReportReadResult PutBack() {
        if (!m_source.Seek(m_window.End())) return m_window.Fail(SourceFailure(errno));
        return {};
    }

    ScanBytes Bytes() const { return ScanBytes{m_pBytes.get(), m_nBase, m_nLength, m_bEnd}; }
    std::uint64_t End() const { return m_nBase + m_nLength; }
    bool AtEnd() const { return m_bEnd; }

private:
    ReportReadResult MakeRoom(std::uint64_t nNodeStart);

    ReportWindow& m_window;
    ReportByteSource& m_source;
    std::unique_ptr<char[]> m_pBytes;
    std::size_t m_nCapacity = 0;
    std::uint64_t m_nBase = 0;  // file offset of the first byte held
    std::size_t m_nLength = 0;
    bool m_bEnd = false;
};

ReportReadResult AheadBytes::ReadOn(std::uint64_t nKeepFrom, std::uint64_t nWanted, std::uint64_t nNodeStart) {
    if (nKeepFrom > m_nBase) {
        const std::size_t nDone = static_cast<std::size_t>(std::min<std::uint64_t>(nKeepFrom - m_nBase, m_nLength));
        std::memmove(m_pBytes.get(), m_pBytes.get() + nDone, m_nLength - nDone);
        m_nLength -= nDone;
        m_nBase += nDone;
    }
    while (!m_bEnd && End() < nWanted) {
        if (m_nLength == m_nCapacity)
            if (const ReportReadResult room = MakeRoom(nNodeStart); !room) return room;
        char* const pTo = m_pBytes.get() + m_nLength;
        const long nRead = m_source.ReadSome(pTo, m_nCapacity - m_nLength);
        if (nRead < 0) return m_window.Fail(SourceFailure(errno));
        if (nRead == 0) {
            m_bEnd = true;
            break;
        }
        // A NUL refuses the report wherever it stands.
        if (const void* pNul = std::memchr(pTo, '\0', static_cast<std::size_t>(nRead)))
            return m_window.FailAtNul(End() + static_cast<std::uint64_t>(static_cast<const char*>(pNul) - pTo));
        m_nLength += static_cast<std::size_t>(nRead);
    }
    return {};
}

ReportReadResult AheadBytes::MakeRoom(std::uint64_t nNodeStart) {
    const std::size_t nCapacity = m_nCapacity ? 2 * m_nCapacity : kPiece;
    // The node holds at least the bytes read of it and the token's room.
    if (m_nCapacity && !MemoryHoldsBatchOf(m_nBase - std::min(m_nBase, nNodeStart) + nCapacity))
        return m_window.Fail(ElementTooLargeFailure(End() - std::min(End(), nNodeStart)));
    std::unique_ptr<char[]> pBytes(new (std::nothrow) char[nCapacity]);
    if (!pBytes) return m_window.Fail(MakeReportReadFailure(ReportReadStatus::OutOfMemory));
    if (m_nLength) std::memcpy(pBytes.get(), m_pBytes.get(), m_nLength);
    m_pBytes = std::move(pBytes);
    m_nCapacity = nCapacity;
    return {};
}

// Reads on to the end of the file: the batch runs to it.
ReportReadResult ToTheEnd(AheadBytes& ahead, std::uint64_t nNodeStart, BatchExtent& extent) {
    while (!ahead.AtEnd())
        if (const ReportReadResult read = ahead.ReadOn(ahead.End(), ahead.End() + 1, nNodeStart); !read) return read;
    extent.nEnd = ahead.End();
    extent.nNodeBytes = extent.nEnd - std::min(extent.nEnd, nNodeStart);
    extent.nRoomAfter = 0;
    return {};
}

// What ends the comment, CDATA or processing instruction that begins at p
// (as the tokenizer tells them apart, and from where it looks), or null for
// any other token: those the tokenizer reads whole.
struct Terminator {
    std::size_t nStart = 0;
    std::string_view strEnd;
};
std::optional<Terminator> LongTokenTerminator(const char* p, std::size_t nAvailable) {
    const std::string_view strAt(p, nAvailable);
    if (strAt.substr(0, 4) == "<!--") return Terminator{4, "-->"};
    if (strAt.substr(0, 9) == "<![CDATA[") return Terminator{9, "]]>"};
    if (strAt.substr(0, 2) == "<?") return Terminator{2, "?>"};
    return std::nullopt;
}

// Past the terminator looked for from nFrom, without holding what lies
// before it; bFound false when the file ends first.
ReportReadResult SkipToTerminator(AheadBytes& ahead, ScanState& state, std::uint64_t nFrom, std::string_view strEnd,
                                  std::uint64_t nNodeStart, bool& bFound) {
    bFound = false;
    for (;;) {
        const ScanBytes bytes = ahead.Bytes();
        const char* const pAt = bytes.pData + (nFrom - bytes.nBase);
        if (const char* pFound = FindBytes(pAt, bytes.pData + bytes.nLength, strEnd)) {
            state.nOffset = bytes.nBase + static_cast<std::uint64_t>(pFound - bytes.pData) + strEnd.size();
            state.bAfterTag = true;
            bFound = true;
            return {};
        }
        if (ahead.AtEnd()) return {};
        // It may straddle the end of the bytes held.
        nFrom = std::max(nFrom, ahead.End() - std::min<std::uint64_t>(ahead.End(), strEnd.size() - 1));
        if (const ReportReadResult read = ahead.ReadOn(nFrom, ahead.End() + 1, nNodeStart); !read) return read;
    }
}

// The scan from state on, as BatchFinder::Scanned follows it, without the
// window.
ReportReadResult ScanAhead(AheadBytes& ahead, ScanState& state, std::uint64_t nBatchStart, std::size_t nBatchBytes,
                           std::uint64_t nNodeStart, BatchExtent& extent) {
    if (const ReportReadResult started = ahead.Start(state.nOffset); !started) return started;
    for (;;) {
        if (EndsBatch(state, nBatchStart, nBatchBytes)) {
            extent.nEnd = state.nOffset;
            extent.nNodeBytes = state.nOffset - std::min(state.nOffset, nNodeStart);
            extent.nRoomAfter = 0;
            for (const std::string& strName : state.open) extent.nRoomAfter += strName.size() + 3;  // "</>"
            return {};
        }
        if (state.nOffset >= ahead.End()) {
            if (ahead.AtEnd()) return ToTheEnd(ahead, nNodeStart, extent);
            if (const ReportReadResult read = ahead.ReadOn(state.nOffset, state.nOffset + 1, nNodeStart); !read)
                return read;
            continue;
        }
        if (state.nDepth == state.open.size() && state.bAfterTag) nNodeStart = state.nOffset;
        const std::uint64_t nTokenStart = state.nOffset;
        const ScanStep step = ScanToken(state, ahead.Bytes());
        if (step == ScanStep::Lost) return ToTheEnd(ahead, nNodeStart, extent);
        // A text is read up to the end of the bytes at hand; a markup token
        // is scanned again from its start once the bytes after it have
        // doubled, or found cut short by the file's end.
        if (step == ScanStep::NeedMore && state.nOffset == nTokenStart) {
            if (ahead.AtEnd()) return ToTheEnd(ahead, nNodeStart, extent);
            const std::size_t nAtHand = static_cast<std::size_t>(ahead.End() - nTokenStart);
            const ScanBytes bytes = ahead.Bytes();
            // A long comment or CDATA (a large text's usual markup) is passed
            // over as it is read.
            if (const std::optional<Terminator> terminator =
                    LongTokenTerminator(bytes.pData + (nTokenStart - bytes.nBase), nAtHand);
                terminator && nAtHand >= 9) {
                bool bFound = false;
                if (const ReportReadResult skipped = SkipToTerminator(ahead, state, nTokenStart + terminator->nStart,
                                                                      terminator->strEnd, nNodeStart, bFound);
                    !skipped)
                    return skipped;
                if (!bFound) return ToTheEnd(ahead, nNodeStart, extent);
                continue;
            }
            const std::uint64_t nWanted = ahead.End() + (ahead.End() - nTokenStart) + 1;
            if (const ReportReadResult read = ahead.ReadOn(nTokenStart, nWanted, nNodeStart); !read) return read;
        }
    }
}

}  // namespace

ReportReadResult MeasureBatch(ReportWindow& window, ScanState state, std::uint64_t nBatchStart, std::size_t nBatchBytes,
                              std::uint64_t nNodeStart, BatchExtent& extent) {
    AheadBytes ahead(window);
    const ReportReadResult measured = ScanAhead(ahead, state, nBatchStart, nBatchBytes, nNodeStart, extent);
    const ReportReadResult putBack = ahead.PutBack();
    return measured ? putBack : measured;
}

ReportReadResult MeasureRestOfFile(ReportWindow& window, std::uint64_t nNodeStart, BatchExtent& extent) {
    AheadBytes ahead(window);
    ReportReadResult measured = ahead.Start(window.End());
    if (measured) measured = ToTheEnd(ahead, nNodeStart, extent);
    const ReportReadResult putBack = ahead.PutBack();
    return measured ? putBack : measured;
}

}  // namespace tarvex
