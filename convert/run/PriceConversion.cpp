#include "run/PriceConversion.h"

#include "files/AtomicFileWriter.h"
#include "files/PathText.h"
#include "forms/CheckedPriceRowWriter.h"
#include "forms/XmlPriceOutput.h"
#include "forms/XmlRowSpool.h"
#include "report/ReportDocument.h"
#include "report/ReportReader.h"
#include "report/ReportStream.h"
#include "run/ConversionState.h"
#include "run/Messages.h"
#include "run/PriceFileKind.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tarvex {
namespace {

// An earlier price file dropped again names the file the run would replace.
bool NameSameFile(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (fs::equivalent(firstPath, secondPath, error) && !error) return true;
    const fs::path first = fs::weakly_canonical(firstPath, error);
    if (error) return false;
    const fs::path second = fs::weakly_canonical(secondPath, error);
    return !error && first == second;
}

// "Export Complete" with the entries written, or, when rows broke the row
// check, the warning not to send the file with the number of error rows and
// the rows themselves as details.
Message CompletionMessage(std::int32_t nEntryCount, const std::vector<PriceRowError>& errorRows,
                          std::size_t nErrorRows) {
    const MessageText& row = nErrorRows == 0 ? messages::kExportComplete : messages::kExportHadErrors;
    const long nCount = nErrorRows == 0 ? static_cast<long>(nEntryCount) : static_cast<long>(nErrorRows);
    char szText[256];
    std::snprintf(szText, sizeof szText, row.pszText, nCount);
    Message message = MakeMessage(row, szText);
    message.strDetails = DescribePriceRowErrors(errorRows, nErrorRows);
    return message;
}

// The process-wide count is 16 bits wide; it stops at its largest value
// rather than wrap round to a count that would read as no errors.
std::int16_t ClampedErrorCount(std::size_t nErrorRows) {
    constexpr std::size_t kLargest = std::numeric_limits<std::int16_t>::max();
    return static_cast<std::int16_t>(nErrorRows < kLargest ? nErrorRows : kLargest);
}

// A reason as a sentence of its own, to follow a message that ends in a full stop.
std::string AsSentence(std::string strReason) {
    if (!strReason.empty() && strReason[0] >= 'a' && strReason[0] <= 'z')
        strReason[0] = static_cast<char>(strReason[0] - 'a' + 'A');
    return " " + strReason + ".";
}

// Releases the XML writer on every way out of a run.
struct XmlDocumentGuard {
    ~XmlDocumentGuard() { DiscardXmlPriceDocument(); }
};

// Holds the one run of the process; a second one finds it taken.
class RunInProgress {
public:
    RunInProgress() : m_bOwner(!s_bTaken.exchange(true)) {}
    ~RunInProgress() {
        if (m_bOwner) s_bTaken = false;
    }
    RunInProgress(const RunInProgress&) = delete;
    RunInProgress& operator=(const RunInProgress&) = delete;
    bool Owner() const { return m_bOwner; }

private:
    static std::atomic<bool> s_bTaken;
    bool m_bOwner;
};

std::atomic<bool> RunInProgress::s_bTaken{false};

ConversionOutcome Stop(IConversionPlatform& platform, const Message& message) {
    platform.ShowMessage(message);
    return ConversionOutcome::Stopped;
}

ConversionOutcome Stop(IConversionPlatform& platform, const MessageText& row) {
    return Stop(platform, MakeMessage(row));
}

// A stop whose text is the row's followed by a reason.
ConversionOutcome Stop(IConversionPlatform& platform, const MessageText& row, const std::string& strReason) {
    return Stop(platform, MakeMessage(row, row.pszText + strReason));
}

// The GUI's text as it stands; the command line also names the report.
Message ReportUnreadableMessage(const ReportReadResult& read, const std::filesystem::path& reportPath) {
    Message message = MakeMessage(messages::kReportUnreadable, DescribeReportReadFailure(read));
    message.strCommandLineText = "Cannot read the report file " + PathText(reportPath) + ": " + read.strDetail + ".";
    return message;
}

ConversionOutcome Run(const std::filesystem::path& droppedPath, IConversionPlatform& platform, FileSystem& fileSystem) {
    g_nKind = DetectPriceFileKind(droppedPath);
    if (g_nKind == KIND_NONE) return Stop(platform, messages::kNoKindCode);

    // A relative folder would put the price file wherever the program runs.
    const std::optional<std::filesystem::path> desktop = platform.DesktopFolder();
    if (!desktop || desktop->empty() || desktop->is_relative()) return Stop(platform, messages::kNoDesktopFolder);
    const std::filesystem::path outputPath = *desktop / PriceFileName(g_nKind, droppedPath);
    if (NameSameFile(droppedPath, outputPath)) return Stop(platform, messages::kDroppedPriceFile);

    std::optional<AtomicFileWriter> textFile;
    std::optional<TextPriceStream> textStream;
    // No temporary file stays beside the target while a stop message is up.
    auto stopAfterOpen = [&](const Message& message) {
        if (textFile) textFile->Abandon();
        return Stop(platform, message);
    };
    if (IsTextKind(g_nKind)) {
        // Opening refuses a read-only target, so that happens before the report is read.
        textFile.emplace(outputPath, fileSystem);
        if (!textFile->Open()) return Stop(platform, messages::kOutputOpenFailed, AsSentence(textFile->ErrorText()));
        textStream.emplace(*textFile);
    }

    // Read and checked before the date is asked: a broken report never shows
    // the calendar. Text rows go straight to the temporary file; the rows of
    // the XML kinds wait in the spool for the date.
    std::int32_t nEntryCount = 0;
    g_nErrorCount = 0;
    std::optional<TextPriceRowWriter> textRows;
    XmlRowSpool xmlSpool;
    std::optional<CheckedPriceRowWriter> checkedRows;
    const ReportReadResult read = StreamReportFile(
        droppedPath,
        [&](const ReportDeclaration& declaration) -> PriceRowWriter* {
            PriceRowWriter& rows =
                textStream ? static_cast<PriceRowWriter&>(textRows.emplace(*textStream, g_nKind)) : xmlSpool;
            return &checkedRows.emplace(rows, g_nKind, DeclaredEightBitCharset(declaration));
        },
        &nEntryCount);
    if (!read) return stopAfterOpen(ReportUnreadableMessage(read, droppedPath));
    const std::vector<PriceRowError> noErrorRows;
    const std::vector<PriceRowError>& errorRows = checkedRows ? checkedRows->ErrorRows() : noErrorRows;
    const std::size_t nErrorRows = checkedRows ? checkedRows->ErrorRowCount() : 0;
    g_nErrorCount = ClampedErrorCount(nErrorRows);

    XmlDocumentGuard xmlGuard;
    if (!textStream) {
        if (const MessageText* pStop = BeginXmlPriceDocument(platform, fileSystem)) return Stop(platform, *pStop);
        std::string strError;
        if (!xmlSpool.Replay([](PriceRow& row) { WriteXmlPriceRow(row); }, strError))
            return Stop(platform, messages::kPriceFileWriteFailed, strError + ".");
    }

    if (textFile) {
        if (!textFile->Commit()) return Stop(platform, messages::kPriceFileWriteFailed, textFile->ErrorText() + ".");
    } else {
        std::string strError;
        if (EndXmlPriceDocument(outputPath, strError) != 0)
            return Stop(platform, messages::kPriceFileWriteFailed, strError + ".");
    }

    platform.ShowMessage(CompletionMessage(nEntryCount, errorRows, nErrorRows));
    platform.EndMainWindow();
    return nErrorRows == 0 ? ConversionOutcome::Completed : ConversionOutcome::CompletedWithErrorRows;
}

// The run's boundary: nothing thrown gets past it. Whatever was half built
// has been released on the way out, so nothing is written.
template <typename Body>
ConversionOutcome Guarded(IConversionPlatform& platform, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Stop(platform, messages::kReportUnreadable, "there is not enough memory to convert it.");
    } catch (const std::exception& error) {
        return Stop(platform, messages::kUnexpectedFailure, std::string(error.what()) + ".");
    }
}

// One run at a time, inside the boundary: whatever a second one was given,
// it is told that the first is still going.
template <typename Body>
ConversionOutcome AloneAndGuarded(IConversionPlatform& platform, Body body) {
    return Guarded(platform, [&] {
        const RunInProgress run;
        if (!run.Owner()) return Stop(platform, messages::kRunInProgress);
        return body();
    });
}

}  // namespace

ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform) {
    return HandleDroppedFiles(paths, platform, RealFileSystem());
}

ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                                     FileSystem& fileSystem) {
    return AloneAndGuarded(platform, [&] {
        if (paths.size() != 1) return Stop(platform, messages::kOnlyOneFile);
        // A file manager always gives the full path; a command line may not.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(paths.front(), error);
        if (error)
            return Stop(platform, messages::kReportUnreadable,
                        "its path cannot be made absolute (" + error.message() + ").");
        return Run(absolute, platform, fileSystem);
    });
}

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform) {
    return RunPriceConversion(droppedPath, platform, RealFileSystem());
}

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                                     FileSystem& fileSystem) {
    return AloneAndGuarded(platform, [&] { return Run(droppedPath, platform, fileSystem); });
}

}  // namespace tarvex
