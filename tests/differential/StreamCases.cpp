#include "StreamCases.h"

#include <algorithm>
#include <string_view>

#include "reference/ReportDocumentWalk.h"
#include "report/ReportByteSource.h"
#include "report/ReportReader.h"
#include "text/EightBitCharset.h"

namespace tarvex::test {
namespace {

// Keeps every row as it was handed on, writing nothing; for the XML forms it
// then empties the values the price document takes, as their writers do, so
// that the walk goes on with what they leave.
class RecordingWriter final : public PriceRowWriter {
public:
    RecordingWriter(std::vector<std::string>& rows, bool bToUtf8) : m_rows(rows), m_bEmpties(bToUtf8) {}
    void WriteRow(PriceRow& row) override {
        std::string strRow;
        for (std::string PriceRow::*pField : kEveryPriceRowField) {
            strRow += row.*pField;
            strRow += '|';
        }
        m_rows.push_back(std::move(strRow));
        if (m_bEmpties)
            for (std::string PriceRow::*pField : kPriceDocumentFields) (row.*pField).clear();
    }
    RowAfterWrite LeavesRow() const override {
        return m_bEmpties ? RowAfterWrite::DocumentValuesEmptied : RowAfterWrite::Unchanged;
    }

private:
    std::vector<std::string>& m_rows;
    bool m_bEmpties;
};

// Gives the streamed side the form ReadWhole produces: an empty name for UTF-8, otherwise the name
// the character set itself reports, so that two spellings of one set do not count as a difference.
std::string CharsetName(TextEncoding encoding, const std::string& strDeclared) {
    return encoding == TextEncoding::Utf8 ? std::string() : EightBitCharset::Named(strDeclared).Name();
}

// Without a default case a compiler can warn about a status added to the enumeration but not here;
// a value with no case falls through to "?".
const char* StatusName(ReportReadStatus status) {
    switch (status) {
        case ReportReadStatus::Ok:
            return "Ok";
        case ReportReadStatus::NotFound:
            return "NotFound";
        case ReportReadStatus::IsFolder:
            return "IsFolder";
        case ReportReadStatus::NotRegularFile:
            return "NotRegularFile";
        case ReportReadStatus::CannotOpen:
            return "CannotOpen";
        case ReportReadStatus::CannotRead:
            return "CannotRead";
        case ReportReadStatus::TooLarge:
            return "TooLarge";
        case ReportReadStatus::ElementTooLarge:
            return "ElementTooLarge";
        case ReportReadStatus::OutOfMemory:
            return "OutOfMemory";
        case ReportReadStatus::ChangedWhileRead:
            return "ChangedWhileRead";
        case ReportReadStatus::Empty:
            return "Empty";
        case ReportReadStatus::UnsupportedEncoding:
            return "UnsupportedEncoding";
        case ReportReadStatus::InvalidUtf16:
            return "InvalidUtf16";
        case ReportReadStatus::ContainsNul:
            return "ContainsNul";
        case ReportReadStatus::NotWellFormed:
            return "NotWellFormed";
        case ReportReadStatus::NoRootElement:
            return "NoRootElement";
        case ReportReadStatus::RootEmpty:
            return "RootEmpty";
        case ReportReadStatus::RootStartsWithNonElement:
            return "RootStartsWithNonElement";
    }
    return "?";
}

ReportStreamOptions Options(std::size_t nWindow, std::size_t nBatch, std::size_t nRead, bool bQuick,
                            unsigned nThreads) {
    ReportStreamOptions options;
    options.nWindowBytes = nWindow;
    options.nBatchBytes = nBatch;
    options.nLargestRead = nRead;
    options.bQuickBatchEnds = bQuick;
    options.nParseThreads = nThreads;
    return options;
}

// Changes the thread count alone; window, batch and read sizes keep the defaults of
// ReportStreamOptions, so these cuts follow whatever the stream reader itself defaults to.
ReportStreamOptions LargeOptions(unsigned nThreads) {
    ReportStreamOptions options;
    options.nParseThreads = nThreads;
    return options;
}

}  // namespace

// Parse threads are named, not left to the machine, so that every machine
// runs both the workers and the reading thread alone.
const StreamCut kStreamCuts[7] = {
    {"large", LargeOptions(2)},
    {"largeOnOneThread", LargeOptions(0)},
    {"smallWindowSmallBatch", Options(64, 1, 1 << 20, true, 2)},
    {"smallWindowLargerBatch", Options(512, 200, 1 << 20, true, 0)},
    {"readsOf7Bytes", Options(4096, 50, 7, true, 3)},
    {"readsOf1Byte", Options(32, 16, 1, true, 0)},
    {"exactScannerAlone", Options(128, 8, 13, false, 1)},
};

ReportStreamOptions OptionsFromBytes(unsigned char chWindow, unsigned char chRead) {
    // Windows from 16 bytes to 1 MB, batches below them, reads from 1 byte,
    // batches parsed on the reading thread or on two workers.
    const std::size_t nWindow = std::size_t(16) << (chWindow % 17);
    // The remainder keeps the batch between 1 byte and the size of the window, and the factor
    // spreads neighbouring values of the byte. With chWindow 3 the window is 16 << 3 = 128 and the
    // batch 1 + 2931 % 128 = 116.
    const std::size_t nBatch = 1 + (std::size_t(chWindow) * 977) % nWindow;
    // Comes to a power of two from 1 to 1 MB plus the top three bits, so that reads are often not
    // a power of two. With chRead 69 it is 64 + 2 = 66 bytes; bit 16 is clear, so quick batch ends
    // are on, and bit 64 is set, so two workers parse.
    const std::size_t nRead = 1 + (std::size_t(1) << (chRead % 21)) - 1 + (chRead >> 5);
    return Options(nWindow, nBatch, nRead, (chRead & 16) == 0, (chRead & 64) ? 2 : 0);
}

ReadOutcome WalkLoaded(ReportDocument& document, ReportReadResult result, bool bToUtf8) {
    ReadOutcome outcome;
    if (result) {
        RecordingWriter writer(outcome.rows, bToUtf8);
        const std::optional<EightBitCharset> charset = DeclaredEightBitCharset(document);
        result = ParseReportDocument(document, DecodingFor(charset ? &*charset : nullptr, bToUtf8), &writer,
                                     &outcome.nEntries);
        if (charset) outcome.strCharset = charset->Name();
    }
    outcome.status = result.status;
    outcome.strDetail = result.Description();
    if (!result) {
        outcome.rows.clear();
        outcome.nEntries = 0;
        outcome.strCharset.clear();
    }
    return outcome;
}

ReadOutcome ReadWhole(const std::string& strBytes, bool bToUtf8) {
    ReportDocument document;
    const ReportReadResult result = document.LoadBytes(strBytes.data(), strBytes.size());
    return WalkLoaded(document, result, bToUtf8);
}

ReadOutcome ReadStreamed(const std::string& strBytes, const ReportStreamOptions& givenOptions, bool bToUtf8) {
    ReadOutcome outcome;
    ReportStreamOptions options = givenOptions;
    options.pStatistics = &outcome.statistics;
    MemoryByteSource source(strBytes.data(), strBytes.size(), options.nLargestRead);
    RecordingWriter writer(outcome.rows, bToUtf8);
    int nAsked = 0;
    std::optional<EightBitCharset> charset;
    const ReportReadResult result = StreamReport(
        source,
        [&](const ReportDeclaration& declaration) {
            ++nAsked;
            outcome.strCharset = CharsetName(declaration.encoding, declaration.strEncodingName);
            charset = DeclaredEightBitCharset(declaration);
            return ReportRowTarget{&writer, DecodingFor(charset ? &*charset : nullptr, bToUtf8)};
        },
        &outcome.nEntries, options);
    outcome.status = result.status;
    outcome.strDetail = result.Description();
    if (nAsked > 1) outcome.strDetail += " (the writer was asked for more than once)";
    if (!result) {
        // Rows handed on before a late refusal go with the temporary file.
        outcome.rows.clear();
        outcome.nEntries = 0;
        outcome.strCharset.clear();
    }
    return outcome;
}

// Checks from the coarse to the fine and stops at the first mismatch. A differing status brings
// both details along, since they usually tell why; rows are compared last.
std::string Difference(const ReadOutcome& whole, const ReadOutcome& streamed) {
    if (whole.status != streamed.status)
        return std::string("status ") + StatusName(whole.status) + " (" + whole.strDetail + ") whole, " +
               StatusName(streamed.status) + " (" + streamed.strDetail + ") streamed";
    if (whole.strDetail != streamed.strDetail)
        return "detail \"" + whole.strDetail + "\" whole, \"" + streamed.strDetail + "\" streamed";
    if (whole.nEntries != streamed.nEntries)
        return "entries " + std::to_string(whole.nEntries) + " whole, " + std::to_string(streamed.nEntries) +
               " streamed";
    if (whole.strCharset != streamed.strCharset)
        return "character set \"" + whole.strCharset + "\" whole, \"" + streamed.strCharset + "\" streamed";
    if (whole.rows.size() != streamed.rows.size())
        return std::to_string(whole.rows.size()) + " rows whole, " + std::to_string(streamed.rows.size()) + " streamed";
    // The sizes are known to be equal here, so one index serves both lists; the row number in the
    // message counts from 1.
    for (std::size_t i = 0; i < whole.rows.size(); ++i)
        if (whole.rows[i] != streamed.rows[i])
            return "row " + std::to_string(i + 1) + " is \"" + Printable(whole.rows[i]) + "\" whole, \"" +
                   Printable(streamed.rows[i]) + "\" streamed";
    return {};
}

std::string ReadAgainWithoutCause(const ReadOutcome& whole, const ReadOutcome& streamed,
                                  const ReportStreamOptions& options) {
    const bool bParsedWhole = whole.status == ReportReadStatus::Ok || whole.status == ReportReadStatus::NoRootElement ||
                              whole.status == ReportReadStatus::RootEmpty ||
                              whole.status == ReportReadStatus::RootStartsWithNonElement;
    if (!bParsedWhole) return {};
    const ReportStreamStatistics& read = streamed.statistics;
    std::string strMistakes;
    const auto expectNone = [&](std::uint64_t nCount, const char* pszWhat) {
        if (nCount) strMistakes += std::to_string(nCount) + " " + pszWhat + "; ";
    };
    expectNone(read.nScansRefused, "scanned batch ends refused");
    expectNone(read.nScansLost, "tokens the scanner lost");
    if (!options.bQuickBatchEnds) {
        expectNone(read.nGuessesRefused, "guessed ends refused, though none was to be guessed");
        expectNone(read.nWorkerRefusals, "batches refused by workers");
    }
    return strMistakes;
}

// Each outcome lands in exactly one of the three counters. Rows are added for accepted reports
// only, as a refused one has had its rows cleared.
void StreamTally::Count(const ReadOutcome& outcome) {
    if (outcome.status == ReportReadStatus::Ok) {
        ++nAccepted;
        nRows += static_cast<long>(outcome.rows.size());
    } else if (outcome.status == ReportReadStatus::NotWellFormed) {
        ++nNotWellFormed;
    } else {
        ++nOtherRefusals;
    }
}

namespace {

const char* const kObjectNames[] = {"cusprdnum1", "num11",         "prdnum1", "prddsc1", "umcod1",
                                    "prcbyum1",   "CusDescUpper1", "Text3",   "other",   ""};
// Drawn without regard to the prolog, so the same bytes get different readings: C3 A9 is one
// character in UTF-8 and two under a declared ISO-8859-1. The blank, empty, CDATA and comment
// entries vary what the first child node of a value is.
const char* const kTexts[] = {"707",           " 12.50 ", "CHICKEN &amp; WINGS", "caf\xC3\xA9", "a\r\nb", "&#x41;", "",
                              "&quot;x&apos;", "  ",      "<![CDATA[ c ]]>",     "<!--c-->"};
const char* const kExtras[] = {
    "<!-- note -->",    "<?pi data?>",      "\n  ",
    "<Other a=\"1\"/>", "<Other>t</Other>", "<FormattedArea Type=\"Header\"><FormattedSections/></FormattedArea>",
    "<![CDATA[x]]>"};

// Each draw moves all later ones, so a draw added, removed or reordered here changes the report
// that every seed stands for, and the mutants made from it.
void AppendItem(std::string& strOut, Rng& rng) {
    strOut += "<FormattedArea Type=\"Details\"><FormattedSections><FormattedSection><FormattedReportObjects>";
    const std::size_t nObjects = 1 + rng.Below(5);
    for (std::size_t i = 0; i < nObjects; ++i) {
        strOut += "<FormattedReportObject xsi:type=\"CTFormattedField\">";
        if (!rng.Percent(10)) strOut += std::string("<ObjectName>") + rng.Pick(kObjectNames) + "</ObjectName>";
        const bool bTextValue = rng.Percent(15);
        strOut += bTextValue ? "<TextValue>" : "<Value>";
        strOut += rng.Pick(kTexts);
        strOut += bTextValue ? "</TextValue>" : "</Value>";
        strOut += "</FormattedReportObject>";
        if (rng.Percent(10)) strOut += rng.Pick(kExtras);
    }
    // The one object no draw can leave out: however the objects before it turned out, the item has
    // a cusprdnum1 with a number from 0 to 99999.
    strOut += "<FormattedReportObject><ObjectName>cusprdnum1</ObjectName><Value>" + std::to_string(rng.Below(100000)) +
              "</Value></FormattedReportObject>";
    strOut += "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>";
}

// Calls itself one level down until nLevel reaches nLeaf, where an item is written instead of more
// pairs. It has to start at or above the leaf level, since only equality ends the descent.
void AppendPairs(std::string& strOut, Rng& rng, int nLevel, int nLeaf) {
    // One to three pairs at the top, one or two at each level below. With the leaf at level 6 a
    // report therefore holds between 1 and 3 * 2^5 = 96 items.
    const std::size_t nPairs = 1 + rng.Below(nLevel == 1 ? 3 : 2);
    for (std::size_t i = 0; i < nPairs; ++i) {
        if (rng.Percent(15)) strOut += rng.Pick(kExtras);
        // The attribute counts from 0, so level 1 writes Level="0". The two outer levels have it
        // in every pair, without a draw; further down about one pair in twenty goes without.
        strOut += nLevel < 3 || !rng.Percent(5) ? "<FormattedAreaPair Level=\"" + std::to_string(nLevel - 1) + "\">"
                                                : "<FormattedAreaPair>";
        if (rng.Percent(20)) strOut += rng.Pick(kExtras);
        if (nLevel == nLeaf) {
            AppendItem(strOut, rng);
        } else {
            AppendPairs(strOut, rng, nLevel + 1, nLeaf);
        }
        if (rng.Percent(20)) strOut += "<FormattedArea Type=\"Footer\"><FormattedSections/></FormattedArea>";
        // White space before the closing '>' is legal in an end tag, so a search for the exact
        // bytes "</FormattedAreaPair>" misses this one.
        strOut += rng.Percent(5) ? "</FormattedAreaPair >" : "</FormattedAreaPair>";
        if (rng.Percent(30)) strOut += "\n";
    }
}

}  // namespace

std::string GenerateStreamReport(Rng& rng) {
    static const char* const kProlog[] = {"",
                                          "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n",
                                          "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                                          "\xEF\xBB\xBF<?xml version=\"1.0\"?>",
                                          "<!-- top --><!DOCTYPE FormattedReport>\n",
                                          "<?xml version='1.0' encoding='windows-1252'?><?pi x?>"};
    std::string strOut = rng.Pick(kProlog);
    strOut += "<FormattedReport xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\">";
    // A comment or a processing instruction drawn here becomes the root's first child, for which
    // the readers refuse the report as RootStartsWithNonElement. That feeds the tally of other
    // refusals.
    if (rng.Percent(10)) strOut += rng.Pick(kExtras);
    // Mostly six levels of pairs, sometimes five or seven.
    const int nLeaf = rng.Percent(80) ? 6 : rng.Percent(50) ? 5 : 7;
    AppendPairs(strOut, rng, 1, nLeaf);
    strOut += "</FormattedReport>";
    if (rng.Percent(20)) strOut += "\n<!-- end -->\n";
    return strOut;
}

namespace {

// Where the tokens begin: every '<', and the byte after every '>'.
std::vector<std::size_t> TokenStarts(const std::string& strBytes) {
    // Token t runs from starts[t] up to starts[t + 1], which is why the list opens with 0 and
    // closes with the size. "<r>a</r>" gives 0, 3, 4, 8: the tokens "<r>", "a" and "</r>".
    std::vector<std::size_t> starts{0};
    for (std::size_t i = 0; i < strBytes.size(); ++i) {
        // A '<' right after a '>' has already been entered as the byte after it; entering it twice
        // would make an empty token.
        if (strBytes[i] == '<' && starts.back() != i) starts.push_back(i);
        if (strBytes[i] == '>' && i + 1 < strBytes.size()) starts.push_back(i + 1);
    }
    starts.push_back(strBytes.size());
    return starts;
}

const char* const kInsertions[] = {"<",
                                   ">",
                                   "</FormattedAreaPair>",
                                   "<FormattedAreaPair>",
                                   "</x>",
                                   "<x>",
                                   "<?xml version=\"1.0\"?>",
                                   "<!DOCTYPE r>",
                                   "<!--",
                                   "-->",
                                   "]]>",
                                   "<![CDATA[",
                                   "&",
                                   "\"",
                                   "'",
                                   "text",
                                   "<>",
                                   "text<>",
                                   "<?",
                                   "?>",
                                   "\xEF\xBB\xBF",
                                   "<\0",
                                   "\0",
                                   "<a b=>",
                                   "</FormattedAreaPair",
                                   "<r/>",
                                   "<!---->"};

}  // namespace

std::string Mutate(const std::string& strInput, Rng& rng) {
    std::string strBytes = strInput;
    const std::size_t nChanges = 1 + rng.Below(3);
    for (std::size_t c = 0; c < nChanges; ++c) {
        // Found anew for every change, since the change before has shifted the offsets.
        const std::vector<std::size_t> starts = TokenStarts(strBytes);
        const std::size_t nTokens = starts.size() - 1;
        if (nTokens == 0) {
            strBytes += rng.Pick(kInsertions);
            continue;
        }
        const std::size_t t = rng.Below(nTokens);
        const std::size_t nBegin = starts[t], nEnd = starts[t + 1];
        const std::string strToken = strBytes.substr(nBegin, nEnd - nBegin);
        // Only an empty document has an empty token. It stays as it is, also when an earlier
        // change of the same call cut everything away; the draws below need a size above 0.
        if (strToken.empty()) continue;
        // Seven kinds of change over eight draws; putting in a token takes two of them.
        switch (rng.Below(8)) {
            case 0:  // drop a token
                strBytes.erase(nBegin, nEnd - nBegin);
                break;
            case 1:  // double it
                strBytes.insert(nBegin, strToken);
                break;
            case 2: {  // move it elsewhere
                strBytes.erase(nBegin, nEnd - nBegin);
                // The offset dates from before the erase, so it can fall inside a token, or past
                // the end, where min brings it back. Moving the first token of "<long>a" to offset
                // 6 leaves "a" and clamps to 1, giving "a<long>"; unclamped, insert would throw.
                // Drawing the token's own start puts it back in place.
                const std::size_t nTo = starts[rng.Below(nTokens)];
                strBytes.insert(std::min(nTo, strBytes.size()), strToken);
                break;
            }
            case 3:  // cut it short
                // Removes more than half the token's length from a point inside it, so the cut can
                // run on into what follows; erase stops at the end of the string. For 8 bytes it
                // starts at 0 to 7 and takes 5 to 8.
                strBytes.erase(nBegin + rng.Below(strToken.size()), nEnd - nBegin - rng.Below(strToken.size()) / 2);
                break;
            case 4:
            case 5: {  // put in a token that breaks or bends
                const char* pszInsert = rng.Pick(kInsertions);
                // Two of the insertions carry a NUL that a plain conversion from char pointer
                // would drop, so their lengths are spelled out: 2 for '<' followed by NUL, 1 for a
                // leading NUL. The others are measured up to their terminator.
                const std::string strInsert(pszInsert, pszInsert[0] == '<' && pszInsert[1] == '\0' ? 2
                                                       : pszInsert[0] == '\0'                      ? 1
                                                                              : std::string_view(pszInsert).size());
                strBytes.insert(rng.Percent(50) ? nBegin : nBegin + rng.Below(strToken.size() + 1), strInsert);
                break;
            }
            case 6:  // the document ends here
                // The + 1 lets the cut fall right behind the token as well. Cutting at the start
                // of the first token leaves an empty document.
                strBytes.resize(rng.Percent(50) ? nBegin : nBegin + rng.Below(strToken.size() + 1));
                break;
            default:  // one byte of the token changed
                // Twelve characters that matter to markup, or plainly do not; the index stays
                // below 12, so the literal's terminator is not drawn. Drawing the byte already
                // there leaves the document unchanged.
                strBytes[nBegin + rng.Below(strToken.size())] = "<>/=\"' ?!-x\n"[rng.Below(12)];
                break;
        }
    }
    return strBytes;
}

}  // namespace tarvex::test
