#pragma once
// What the stream reader's differential test and its fuzz target share: both
// readers run over the same bytes, their outcomes compared, the ways a
// stream is cut, report-shaped random documents and token-aware mutants.

#include <cstdint>
#include <string>
#include <vector>

#include "RandomDocuments.h"
#include "reference/ReportDocument.h"
#include "reference/ReportDocumentWalk.h"
#include "report/ReportStream.h"

namespace tarvex::test {

struct ReadOutcome {
    ReportReadStatus status = ReportReadStatus::Ok;
    std::string strDetail;
    std::vector<std::string> rows;  // each row's eight fields; only when the report was read
    std::int32_t nEntries = 0;
    std::string strCharset;             // the 8-bit set of the texts; empty for UTF-8
    ReportStreamStatistics statistics;  // the stream reader's
};

// The whole-document reader: ReportDocument and ParseReportDocument, the
// texts decoded for the text and CSV forms, or with bToUtf8 for the XML forms.
ReadOutcome ReadWhole(const std::string& strBytes, bool bToUtf8 = false);
// The whole-document reader's walk over a document loaded with result.
ReadOutcome WalkLoaded(ReportDocument& document, ReportReadResult result, bool bToUtf8 = false);
// The stream reader over the bytes, read as the options say, decoded the same way.
ReadOutcome ReadStreamed(const std::string& strBytes, const ReportStreamOptions& options, bool bToUtf8 = false);
// How the second differs from the first; empty when they agree.
std::string Difference(const ReadOutcome& whole, const ReadOutcome& streamed);
// What the stream reader read again though the report gave it no cause,
// read with the options; empty when nothing. On a report the parser takes
// whole, no end the scanner found is refused and the scanner is never lost,
// and without guessed ends no batch is read again at all.
std::string ReadAgainWithoutCause(const ReadOutcome& whole, const ReadOutcome& streamed,
                                  const ReportStreamOptions& options);

struct StreamCut {
    const char* pszName;
    ReportStreamOptions options;
};

// Large and small windows and batches, reads of 7 bytes and of 1 byte, and
// the exact scanner alone; batches parsed by workers and on the reading thread.
extern const StreamCut kStreamCuts[7];

// Options taken from two bytes (the fuzz target's).
ReportStreamOptions OptionsFromBytes(unsigned char chWindow, unsigned char chRead);

struct StreamTally {
    long nAccepted = 0;
    long nNotWellFormed = 0;
    long nOtherRefusals = 0;
    long nRows = 0;
    void Count(const ReadOutcome& outcome);
};

// A report of the shape the walk reads: pairs nested up to seven levels,
// other elements among them, items, texts, comments, processing instructions,
// CDATA, a declaration now and then.
std::string GenerateStreamReport(Rng& rng);

// One to three changes made token by token: a tag or a text dropped, doubled,
// moved or cut short, a token put in that breaks or bends the document (a
// stray '<', an end tag, a declaration, a NUL), the document cut off.
std::string Mutate(const std::string& strBytes, Rng& rng);

}  // namespace tarvex::test
