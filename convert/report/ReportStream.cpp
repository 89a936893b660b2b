#include "report/ReportStream.h"

#include "report/BatchFinder.h"
#include "report/BatchParseQueue.h"
#include "report/BatchWalk.h"
#include "report/ReportParsing.h"
#include "report/ReportReader.h"
#include "report/ReportWindow.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace tarvex {
namespace {

// A read ends this far past where a batch is first looked for to end: most
// batches end within it, and what lies past the end is copied again.
constexpr std::size_t kReadPastBatch = 4096;

// The length of the start tags (nMarkup 2: "<>") or end tags (3: "</>") of
// the named elements.
std::size_t TagsLength(const std::vector<std::string>& names, std::size_t nMarkup) {
    std::size_t nLength = 0;
    for (const std::string& strName : names) nLength += strName.size() + nMarkup;
    return nLength;
}

// The start tags of the open ancestors into the bytes at pBegin, and the end
// tags of those open after the batch past its nSize bytes that follow them.
void WriteAncestorTags(char* pBegin, std::size_t nSize, const std::vector<std::string>& openBefore,
                       const Batch& batch) {
    char* p = pBegin;
    for (const std::string& strName : openBefore) {
        *p++ = '<';
        p = std::copy(strName.begin(), strName.end(), p);
        *p++ = '>';
    }
    p += nSize;
    if (batch.bFinal) return;
    for (auto it = batch.after.open.rbegin(); it != batch.after.open.rend(); ++it) {
        *p++ = '<';
        *p++ = '/';
        p = std::copy(it->begin(), it->end(), p);
        *p++ = '>';
    }
}

// The reader: the window over the source, the finder of the batches' ends,
// the workers that parse them and the walk over the parsed ones. Every member
// belongs to the reading thread; the workers see only the jobs handed on to
// the queue, from HandOn until the queue hands them back.
class StreamReader {
public:
    StreamReader(ReportByteSource& source, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount,
                 const ReportStreamOptions& options)
        : m_options(options),
          m_window(source, options.nWindowBytes, options.nLargestRead, options.nBatchBytes + kReadPastBatch),
          m_batches(m_window, options.nBatchBytes, options.bQuickBatchEnds),
          m_walk(rowsFor, pnEntryCount) {}
    ~StreamReader() {
        m_statistics.nLargestWindow = m_window.Capacity();  // it never shrinks
        if (m_options.pStatistics) *m_options.pStatistics = m_statistics;
    }

    ReportReadResult Read();

private:
    // A batch handed on to a worker, as the finder stood at its start.
    struct HandedOnBatch {
        ScanState scan;
        bool bRootClosed = false;
    };
    enum class Taken { Walked, NotYet, ReadAgain };

    ReportReadResult Begin();
    // One batch found and handed on to a worker, or parsed and walked here.
    ReportReadResult TakeBatch(bool& bDone);
    ReportReadResult TakeFoundBatch(Batch& batch, bool& bDone);
    // Parses and walks the batch here; bParsed false when the parser refused it.
    ReportReadResult ParseBatch(const Batch& batch, bool& bParsed);
    ReportReadResult ParseBatchAt(char* pBegin, std::size_t nTotal, const Batch& batch, bool& bParsed);

    [[nodiscard]] bool StartQueue();
    [[nodiscard]] bool HandOn(Batch& batch);
    [[nodiscard]] Taken TakeOldest(bool bWait);
    [[nodiscard]] bool TakeAllHandedOn();
    void ReadAgainFrom(const HandedOnBatch& batch);
    void ReadAloneFrom(ScanState scan);
    void ReadAgainAt(const ScanState& scan);

    ReportReadResult Refusal(const ReportReadResult& result);
    ReportReadResult NulRefusal();
    ReportReadResult NotWellFormed(const pugi::xml_parse_result& parsed, std::size_t nPrefix);
    ReportReadResult RefusalAt(ReportReadStatus status, std::uint64_t nOffset);

    const ReportStreamOptions m_options;
    ReportStreamStatistics m_statistics;
    ReportWindow m_window;
    BatchFinder m_batches;
    BatchWalk m_walk;
    // A batch parsed here; its bytes are used when it can't be parsed in place.
    ParseJob m_batch;
    std::size_t m_nPrefix = 0;    // bytes of ancestors' tags before the batch parsed here
    std::string m_strAfterBatch;  // the bytes the ancestors' end tags cover when parsed in place

    std::unique_ptr<BatchParseQueue> m_pQueue;
    bool m_bQueueTried = false;
    std::deque<HandedOnBatch> m_handedOn;  // as the queue holds them, oldest first
    bool m_bNextHere = false;              // the next batch is taken here: a worker's parse of it failed
};

ReportReadResult StreamReader::Read() {
    if (const ReportReadResult begun = Begin(); !begun) return begun;
    for (bool bDone = false; !bDone;)
        if (const ReportReadResult taken = TakeBatch(bDone); !taken) return taken;
    if (const ReportReadResult finished = m_window.Source().Finish(); !finished) return finished;
    return m_walk.Finish();
}

// The first bytes, checked for a wide encoding even when they hold a NUL.
ReportReadResult StreamReader::Begin() {
    // A NUL among them is told once the encoding is known.
    for (bool bMore = true; bMore && m_window.End() < 4;)
        if (const ReportReadResult filled = m_window.Fill(0, bMore);
            !filled && m_window.FirstNul() == ReportWindow::kNoOffset)
            return filled;
    // A UTF-16 report of a mark alone holds no byte of UTF-8, but it is not empty.
    const bool bFromUtf16 = m_window.Source().FromUtf16();
    if (m_window.End() == 0 && !bFromUtf16) return Refusal(MakeReportReadFailure(ReportReadStatus::Empty));
    if (const char* pszWide = bFromUtf16 ? nullptr : WideEncodingName(m_window.At(0), m_window.End())) {
        ReportReadResult refusal = MakeReportReadFailure(ReportReadStatus::UnsupportedEncoding);
        refusal.pszEncoding = pszWide;
        return Refusal(refusal);
    }
    const bool bByteOrderMark = m_window.End() >= 3 && std::memcmp(m_window.At(0), "\xEF\xBB\xBF", 3) == 0;
    m_walk.SetEncodingOfBytes(bFromUtf16 ? "UTF-16" : bByteOrderMark ? "UTF-8" : nullptr);
    m_batches.BeginAt(bByteOrderMark ? 3 : 0);
    return {};
}

ReportReadResult StreamReader::TakeBatch(bool& bDone) {
    Batch batch;
    const ReportReadResult found = m_batches.Next(batch);
    if (!std::exchange(m_bNextHere, false) && found && HandOn(batch)) return {};
    // Whatever this batch gives, the batches before it come first.
    if (!TakeAllHandedOn()) return {};
    // A NUL anywhere outweighs what the parser would say.
    if (m_window.FirstNul() != ReportWindow::kNoOffset) return NulRefusal();
    const ReportReadResult taken = found ? TakeFoundBatch(batch, bDone) : found;
    // The memory the workers hold may be all this batch lacks.
    if (taken.status == ReportReadStatus::OutOfMemory && m_pQueue) {
        ReadAloneFrom(m_batches.StartScan());
        return {};
    }
    return taken;
}

ReportReadResult StreamReader::TakeFoundBatch(Batch& batch, bool& bDone) {
    for (;;) {
        if (batch.bLost) ++m_statistics.nScansLost;
        bool bParsed = false;
        if (const ReportReadResult parsed = ParseBatch(batch, bParsed); !parsed) return parsed;
        if (bParsed) {
            bDone = batch.bFinal;
            m_batches.MovePast(batch);
            return {};
        }
        if (batch.bFinal) return Refusal(NotWellFormed(m_batch.parsed, m_nPrefix));
        // A wrong guess of the batch's end is scanned again; a batch that
        // fails either way is read again with all that follows it.
        ++(batch.bGuessed ? m_statistics.nGuessesRefused : m_statistics.nScansRefused);
        const ReportReadResult found = batch.bGuessed ? m_batches.Scanned(batch) : m_batches.RestOfFile(batch);
        if (m_window.FirstNul() != ReportWindow::kNoOffset) return NulRefusal();
        if (!found) return found;
    }
}

ReportReadResult StreamReader::ParseBatch(const Batch& batch, bool& bParsed) {
    const std::uint64_t nStart = m_batches.Start();
    const std::size_t nSize = static_cast<std::size_t>(batch.nEnd - nStart);
    m_nPrefix = TagsLength(m_batches.StartScan().open, 2);
    const std::size_t nSuffix = batch.bFinal ? 0 : TagsLength(batch.after.open, 3);
    // Where the batch lies, its ancestors' start tags over the bytes before
    // it and their end tags over the bytes after it (kept to be put back);
    // else in a buffer of its own.
    if (!m_window.HasRoomAround(nStart, m_nPrefix, batch.nEnd, nSuffix)) {
        char* const pBegin = m_batch.Reserve(m_nPrefix + nSize + nSuffix);
        if (!pBegin) return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
        if (nSize) std::memcpy(pBegin + m_nPrefix, m_window.At(nStart), nSize);
        return ParseBatchAt(pBegin, m_nPrefix + nSize + nSuffix, batch, bParsed);
    }
    m_strAfterBatch.assign(m_window.At(batch.nEnd), nSuffix);
    const ReportReadResult parsed =
        ParseBatchAt(m_window.At(nStart) - m_nPrefix, m_nPrefix + nSize + nSuffix, batch, bParsed);
    if (nSuffix) std::memcpy(m_window.At(batch.nEnd), m_strAfterBatch.data(), nSuffix);
    // The parser wrote into the batch: a batch read again is read again
    // from the source.
    if (parsed && !bParsed) return m_window.Reload(nStart);
    return parsed;
}

// The nTotal bytes at pBegin: the batch behind room for its ancestors' start
// tags and before room for their end tags, parsed and walked.
ReportReadResult StreamReader::ParseBatchAt(char* pBegin, std::size_t nTotal, const Batch& batch, bool& bParsed) {
    const std::size_t nSize = static_cast<std::size_t>(batch.nEnd - m_batches.Start());
    WriteAncestorTags(pBegin, nSize, m_batches.StartScan().open, batch);
    m_batch.parsed = m_batch.document.load_buffer_inplace(pBegin, nTotal, kReportParseOptions, pugi::encoding_utf8);
    ++m_statistics.nBatchesParsed;
    bParsed = m_walk.Walk(m_batch.document, m_batch.parsed, !m_batches.StartScan().open.empty(),
                          batch.bFinal || batch.after.open.empty());
    m_batch.document.reset();
    if (m_batch.parsed.status == pugi::status_out_of_memory) {
        bParsed = false;
        return MakeReportReadFailure(ReportReadStatus::OutOfMemory);
    }
    return {};
}

// On the thread that parsed the job: the walk of a batch inside the root,
// its rows kept in the job. A batch the parser refused is left to the reading
// thread, which meets the refusal where it is told; a walk that failed could
// only run out of memory.
void MakeRows(ParseJob& job) {
    job.bRowsMade = false;
    job.bRowsOutOfMemory = false;
    if (!job.bMakeRows || job.parsed.status != pugi::status_ok) return;
    try {
        WalkAreaPairs(job.document.document_element().first_child(), job.decoding, &job.rows, nullptr);
        job.bRowsMade = true;
    } catch (...) {
        job.rows.Begin(job.rows.LeavesRow());
        job.bRowsOutOfMemory = true;
    }
}

bool StreamReader::StartQueue() {
    if (!m_pQueue && !m_bQueueTried) {
        m_bQueueTried = true;
        unsigned nThreads = m_options.nParseThreads;
        if (nThreads == kParseThreadsOfMachine)
            nThreads = m_options.nReportBytes < kThreadedReportBytes ? 0 : ParseThreadsForThisMachine();
        // Enough batches in hand that no worker waits while the parsed are walked.
        if (nThreads)
            m_pQueue = BatchParseQueue::Start(nThreads, 2 * std::size_t(nThreads) + 2, kReportParseOptions, MakeRows);
    }
    return m_pQueue != nullptr;
}

// Hands the batch on to a worker, reading on as if it parses; false when it
// is to be taken here (it ends the file, a NUL was met, no worker runs, or
// it is larger than the first window: a worker's copy of it would need the
// memory twice over).
bool StreamReader::HandOn(Batch& batch) {
    if (batch.bFinal || m_window.FirstNul() != ReportWindow::kNoOffset ||
        batch.nEnd - m_batches.Start() > m_options.nWindowBytes || !StartQueue())
        return false;
    // The parsed batches are walked while the workers parse, the oldest
    // waited for when every job is in hand.
    for (Taken taken = Taken::Walked; taken == Taken::Walked && !m_pQueue->Empty();) {
        taken = TakeOldest(m_pQueue->Full());
        if (taken == Taken::ReadAgain) return true;  // this batch goes with those after the refused one
    }
    const std::uint64_t nStart = m_batches.Start();
    const std::vector<std::string>& openBefore = m_batches.StartScan().open;
    const std::size_t nPrefix = TagsLength(openBefore, 2);
    const std::size_t nSize = static_cast<std::size_t>(batch.nEnd - nStart);
    const std::size_t nSuffix = TagsLength(batch.after.open, 3);
    ParseJob& job = m_pQueue->NextToFill();
    // Copied out rather than handed on in the window's storage: the window's
    // next read would then land in bytes the worker's parse wrote, held in
    // that worker's cache, which costs more than this copy.
    char* const pBegin = job.Reserve(nPrefix + nSize + nSuffix);
    // A job the memory cannot hold: the batches not yet walked are read here.
    if (!pBegin) {
        ReadAloneFrom(m_handedOn.empty() ? m_batches.StartScan() : m_handedOn.front().scan);
        return true;
    }
    std::memcpy(pBegin + nPrefix, m_window.At(nStart), nSize);
    WriteAncestorTags(pBegin, nSize, openBefore, batch);
    job.bMakeRows = !openBefore.empty() && m_walk.RowsMayBeMadeAhead();
    if (job.bMakeRows) {
        job.decoding = m_walk.Decoding();
        job.rows.Begin(m_walk.WriterLeavesRow());
    }
    m_handedOn.push_back(HandedOnBatch{m_batches.StartScan(), batch.after.open.empty()});
    m_pQueue->HandOn();
    m_batches.MovePast(batch);
    return true;
}

// The oldest batch handed on walked, once parsed; a batch the worker's
// parser refused is read again here, from its start.
StreamReader::Taken StreamReader::TakeOldest(bool bWait) {
    ParseJob* const pJob = m_pQueue->Oldest(bWait);
    if (!pJob) return Taken::NotYet;
    ++m_statistics.nBatchesParsed;
    const HandedOnBatch& batch = m_handedOn.front();
    if (pJob->parsed.status == pugi::status_out_of_memory || pJob->bRowsOutOfMemory) {
        ReadAloneFrom(batch.scan);
        return Taken::ReadAgain;
    }
    if (pJob->bRowsMade) {
        m_walk.HandOn(pJob->rows);
    } else if (!m_walk.Walk(pJob->document, pJob->parsed, !batch.scan.open.empty(), batch.bRootClosed)) {
        ++m_statistics.nWorkerRefusals;
        ReadAgainFrom(batch);
        return Taken::ReadAgain;
    }
    m_pQueue->HandBack();
    m_handedOn.pop_front();
    return Taken::Walked;
}

bool StreamReader::TakeAllHandedOn() {
    while (m_pQueue && !m_pQueue->Empty())
        if (TakeOldest(true) == Taken::ReadAgain) return false;
    return true;
}

// Back to the batch's start, the workers reading on after it.
void StreamReader::ReadAgainFrom(const HandedOnBatch& batch) {
    m_pQueue->DropAll();
    m_bNextHere = true;
    ReadAgainAt(batch.scan);
}

// The memory ran out where the workers' may be what was lacking: they are
// ended, every job let go, and the rest is read on this thread alone, from
// the batch at scan (the oldest not yet walked), as one thread reads it.
void StreamReader::ReadAloneFrom(ScanState scan) {
    m_pQueue.reset();
    ReadAgainAt(scan);
}

// Back to the batch at scan, as if nothing after it had been read: the
// batches after it are dropped, and what reading on found (a NUL, a fault,
// the end) is found again in turn.
void StreamReader::ReadAgainAt(const ScanState& scan) {
    m_batches.BeginAgainAt(scan);
    m_handedOn.clear();
    m_window.ForgetFailure();
    m_window.ForgetFirstNul();
    // A failed seek is kept by the window and told by the next batch's search.
    (void)m_window.Reload(m_batches.Start());
}

// A refusal on what the bytes hold stands only if the bytes stood still.
ReportReadResult StreamReader::Refusal(const ReportReadResult& result) {
    if (const ReportReadResult finished = m_window.Source().Finish(); !finished) return finished;
    return result;
}

ReportReadResult StreamReader::NulRefusal() {
    return Refusal(RefusalAt(ReportReadStatus::ContainsNul, m_window.FirstNul()));
}

ReportReadResult StreamReader::NotWellFormed(const pugi::xml_parse_result& parsed, std::size_t nPrefix) {
    const std::size_t nInBatch =
        static_cast<std::size_t>(parsed.offset) > nPrefix ? static_cast<std::size_t>(parsed.offset) - nPrefix : 0;
    ReportReadResult refusal = RefusalAt(ReportReadStatus::NotWellFormed, m_batches.Start() + nInBatch);
    refusal.pszParserReason = parsed.description();
    return refusal;
}

// A refusal at the byte at nOffset, its line and column counted from the
// first byte again (the window holds only the end); without them the byte is
// told.
ReportReadResult StreamReader::RefusalAt(ReportReadStatus status, std::uint64_t nOffset) {
    ReportReadResult result = MakeReportReadFailure(status);
    result.nOffset = static_cast<std::size_t>(nOffset);
    constexpr std::size_t kPiece = std::size_t(64) << 10;
    std::unique_ptr<char[]> pPiece(new (std::nothrow) char[kPiece]);
    ReportByteSource& source = m_window.Source();
    if (!pPiece || !source.Seek(0)) return result;
    std::uint64_t nAt = 0, nLine = 1, nLineStart = 0;
    while (nAt < nOffset) {
        const long nRead =
            source.ReadSome(pPiece.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, nOffset - nAt)));
        if (nRead <= 0) break;
        for (const char* p = pPiece.get();
             (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(pPiece.get() + nRead - p))));
             ++p) {
            ++nLine;
            nLineStart = nAt + static_cast<std::uint64_t>(p - pPiece.get()) + 1;
        }
        nAt += static_cast<std::uint64_t>(nRead);
    }
    result.nLine = static_cast<std::size_t>(nLine);
    result.nColumn = static_cast<std::size_t>(std::min(nAt, nOffset) - nLineStart + 1);
    return result;
}

}  // namespace

ReportReadResult StreamReport(ReportByteSource& source, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount,
                              const ReportStreamOptions& options) {
    StreamReader reader(source, rowsFor, pnEntryCount, options);
    return reader.Read();
}

ReportReadResult StreamReportFile(const std::filesystem::path& path, const RowWriterSource& rowsFor,
                                  std::int32_t* pnEntryCount, const ReportStreamOptions& options) {
    ReportFileSource source;
    if (const ReportReadResult opened = source.Open(path); !opened) return opened;
    ReportStreamOptions sized = options;
    if (sized.nReportBytes == kReportSizeUnknown) sized.nReportBytes = source.Size();
    return StreamReport(source, rowsFor, pnEntryCount, sized);
}

}  // namespace tarvex
