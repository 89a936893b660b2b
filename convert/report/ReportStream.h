#pragma once
// Reads a report as a stream, in a few megabytes at any size, with the
// decisions, words and rows of the whole-document reader (ReportDocument and
// ParseReportDocument): a window of the file is held at a time, and batches
// of complete siblings at the levels the walk descends through (the root and
// the first five levels of pairs) are parsed, each behind the start tags of
// its open ancestors and closed by their end tags, so that the parser sees
// exactly what it would see in the whole document. Where the machine has
// processors to spare, workers parse the batches and walk them into rows
// while the reading thread finds the next ones and hands the rows to the
// writer in order (BatchParseQueue, BatchRows).
// A batch the parser refuses is read again on the reading thread, with the
// rest of the file, so every refusal is the whole-document parser's own; where
// the memory runs out beside the workers, they are ended and the rest is read
// on the reading thread alone.
//
// Its parts, each in a file of its own: ReportWindow holds the bytes read,
// ReportTokenizer follows the markup token by token, BatchFinder finds where
// each batch ends, BatchWalk walks the parsed batches in order, and
// ReportStream.cpp ties them to the workers. Every part but the queue's
// workers runs on the reading thread.

#include "report/ReportByteSource.h"
#include "report/ReportDeclaration.h"
#include "report/ReportReadResult.h"
#include "rows/PriceRowWriter.h"
#include "text/TextDecoding.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvex {

// As many parse threads as suit the processors this process may use, for a
// report of at least kThreadedReportBytes or of a size not known.
constexpr unsigned kParseThreadsOfMachine = ~0u;
// Below this a report is read on one thread: starting the workers and the
// fresh memory of their jobs cost more than they save (measured: 1 MB takes
// 1.3 times as long with three workers, 16 MB about as long).
constexpr std::uint64_t kThreadedReportBytes = std::uint64_t(16) << 20;
constexpr std::uint64_t kReportSizeUnknown = ~std::uint64_t(0);

// What the reader did to find and parse a report's batches. It mends its own
// wrong turns by reading again, so that the rows never show them: these
// counts are where they show. On a well-formed report no scanned end is
// refused and the scanner is never lost; a guessed end may be wrong where a
// pair's end tag closes a deeper pair or lies in a comment, CDATA or an
// attribute.
struct ReportStreamStatistics {
    std::uint64_t nBatchesParsed = 0;   // here or by workers, whose parse was taken; those read again included
    std::uint64_t nGuessesRefused = 0;  // guessed ends the parse refused here: the end scanned token by token
    std::uint64_t nScansRefused = 0;    // scanned ends the parse refused here: read again with the rest of the file
    std::uint64_t nScansLost = 0;       // tokens the scanner could not follow: the rest of the file read whole
    std::uint64_t nWorkerRefusals = 0;  // batches a worker's parse refused, read again on the reading thread
    std::uint64_t nLargestWindow = 0;   // bytes the window had room for at most
};

struct ReportStreamOptions {
    std::size_t nWindowBytes = std::size_t(1) << 20;   // held at once; grows only for a larger batch, to its size
    std::size_t nBatchBytes = std::size_t(128) << 10;  // a batch ends at the first sibling end past this
    std::size_t nLargestRead = std::size_t(1) << 20;   // one read of the source takes at most this
    // Batch ends are looked for as the pairs' end tag, the parse checking the
    // guess; without it every tag is scanned.
    bool bQuickBatchEnds = true;
    // Workers parsing batches beside the reading thread; 0 parses them all on it.
    unsigned nParseThreads = kParseThreadsOfMachine;
    // The report's size in bytes, when known; it decides kParseThreadsOfMachine.
    std::uint64_t nReportBytes = kReportSizeUnknown;
    // Filled in as the report is read, when given.
    ReportStreamStatistics* pStatistics = nullptr;
};

// Where the rows go (null: only counted) and how their texts are decoded.
struct ReportRowTarget {
    PriceRowWriter* pWriter = nullptr;
    TextDecoding decoding;
};

// Asked once, before the first row, for the rows' target; by then the
// declaration is known.
using RowWriterSource = std::function<ReportRowTarget(const ReportDeclaration&)>;

// Reads the report from source (a UTF-16 report through a
// Utf16TranscodingSource, as the UTF-8 it holds) and hands its rows on as
// they are read, adding one to *pnEntryCount (when given) for each. A failed
// result means that the report is refused as the whole-document reader
// refuses it; rows handed on before a late refusal must then be discarded by
// the caller.
ReportReadResult StreamReport(ReportByteSource& source, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount,
                              const ReportStreamOptions& options = {});

// The same for the report file at path.
ReportReadResult StreamReportFile(const std::filesystem::path& path, const RowWriterSource& rowsFor,
                                  std::int32_t* pnEntryCount, const ReportStreamOptions& options = {});

}  // namespace tarvex
