#include "run/PriceConversion.h"

#include "files/AtomicFileWriter.h"
#include "forms/CheckedPriceRowWriter.h"
#include "forms/TextPriceRowWriter.h"
#include "forms/XmlPriceRowWriter.h"
#include "forms/XmlRowSpool.h"
#include "report/ReportReadResult.h"
#include "report/ReportStream.h"
#include "rows/PriceFileKind.h"
#include "run/EffectiveDate.h"
#include "run/Messages.h"
#include "run/RunProgress.h"
#include "run/ShownPath.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace tarvex {
namespace {

// An earlier price file dropped again names the file the run would replace.
// Where equivalent could look at both files, or found one missing, its answer
// stands; otherwise the names are compared as the system resolves them.
bool NameSameFile(const std::filesystem::path& firstPath, const std::filesystem::path& secondPath) {
    namespace fs = std::filesystem;
    std::error_code error;
    const bool bEquivalent = fs::equivalent(firstPath, secondPath, error);
    if (!error) return bEquivalent;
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

// A row's text with strValue in place of its %s.
std::string WithValue(const char* pszFormat, const std::string& strValue) {
    std::string strText = pszFormat;
    const std::size_t nAt = strText.find("%s");
    return nAt == std::string::npos ? strText : strText.replace(nAt, 2, strValue);
}

// A price file in place whose folder the system did not confirm on the disk:
// the completion says so in a sentence of its own, and as a detail line (the
// command line's stderr).
void AddNotConfirmedNote(Message& message, const std::string& strReason) {
    if (strReason.empty()) return;
    const std::string strNote = WithValue(messages::kPriceFileNotConfirmed.pszText, strReason);
    message.strText += "\n" + strNote;
    if (!message.strCommandLineText.empty()) message.strCommandLineText += "\n" + strNote;
    message.strDetails = message.strDetails.empty() ? strNote : strNote + "\n" + message.strDetails;
}

// The stop for a price file that could not be put in place: a file held by
// another program or another run's file is named, with what to do about it;
// any other failure gives the system's reason.
Message WriteFailedMessage(const FileWriteResult& result, const std::filesystem::path& outputPath) {
    const MessageText* pRow = nullptr;
    if (result.status == FileWriteStatus::TargetInUse) pRow = &messages::kPriceFileInUse;
    if (result.status == FileWriteStatus::AnotherRunWriting) pRow = &messages::kPriceFileWrittenByAnotherRun;
    if (!pRow)
        return MakeMessage(messages::kPriceFileWriteFailed,
                           messages::kPriceFileWriteFailed.pszText + result.Description() + ".");
    const std::string strPath = ShownPath(outputPath);
    Message message = MakeMessage(*pRow, WithValue(pRow->pszText, strPath));
    message.strCommandLineText = WithValue(pRow->pszCommandLineText, strPath);
    return message;
}

// A reason as a sentence of its own, to follow a message that ends in a full stop.
std::string AsSentence(std::string strReason) {
    if (!strReason.empty() && strReason[0] >= 'a' && strReason[0] <= 'z')
        strReason[0] = static_cast<char>(strReason[0] - 'a' + 'A');
    return " " + strReason + ".";
}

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

// "Cannot read the report file: " and the reason; the command line also names
// the report, when there is one.
Message ReportUnreadableMessage(const std::string& strReason, const std::filesystem::path& reportPath) {
    Message message = MakeMessage(messages::kReportUnreadable, messages::kReportUnreadable.pszText + strReason + ".");
    if (!reportPath.empty())
        message.strCommandLineText = "Cannot read the report file " + ShownPath(reportPath) + ": " + strReason + ".";
    return message;
}

Message ReportUnreadableMessage(const ReportReadResult& read, const std::filesystem::path& reportPath) {
    return ReportUnreadableMessage(read.Description(), reportPath);
}

// The effective date of an XML kind, asked once the report is known to be
// sound. A front end's dialog applies the rule too, but a price file never
// carries a day the rule refuses. None: the user gave no date.
[[nodiscard]] std::optional<EffectiveDateCheck> AskEffectiveDate(IConversionPlatform& platform) {
    const std::optional<CalendarDate> date = platform.AskEffectiveDate();
    if (!date) return std::nullopt;
    return CheckEffectiveDate(*date);
}

// The report streamed through the run's progress (and a test's stand-in for
// the file, when it gives one).
ReportReadResult ReadReport(const std::filesystem::path& reportPath, const ConversionSeams& seams,
                            RunProgress& progress, const RowWriterSource& rowsFor, std::int32_t* pnEntryCount) {
    ReportFileSource file;
    if (const ReportReadResult opened = file.Open(reportPath); !opened) return opened;
    progress.SetTotal(file.Size());
    const std::unique_ptr<ReportByteSource> pThrough =
        seams.readReportThrough ? seams.readReportThrough(file) : nullptr;
    MeteredReportSource metered(pThrough ? *pThrough : file, progress);
    ReportStreamOptions options;
    options.nReportBytes = file.Size();
    return StreamReport(metered, rowsFor, pnEntryCount, options);
}

// Thrown from inside a replay of the spooled rows once the platform asked to stop.
struct StopAsked {};

// How often the replay of the spooled rows looks at the clock.
constexpr std::uint32_t kRowsBetweenProgress = 256;

// Where the rows of a check go: nowhere. For the XML kinds the four values
// the price document takes are emptied as its writer empties them, so that
// the rows after are held to the rule with the values a run gives them.
class DiscardedPriceRows final : public PriceRowWriter {
public:
    explicit DiscardedPriceRows(PriceFileKind kind) : m_bXml(IsXmlKind(kind)) {}
    void WriteRow(PriceRow& row) override {
        if (!m_bXml) return;
        row.strItemCode.clear();
        row.strOrderCode.clear();
        row.strReceivingUnitFlag.clear();
        row.strAmount.clear();
    }

private:
    bool m_bXml;
};

enum class RunMode {
    Convert,  // the price file is written
    Check,    // every rule but the price file's own, and nothing is written
};

ConversionOutcome Run(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                      const ConversionSeams& seams, RunMode mode) {
    RunProgress progress(platform);
    FileSystem& fileSystem = seams.pFileSystem ? *seams.pFileSystem : RealFileSystem();
    const PriceFileKind kind = DetectPriceFileKind(droppedPath);
    if (kind == PriceFileKind::KIND_NONE) return Stop(platform, messages::kNoKindCode);

    const DesktopFolderLookup desktop = platform.DesktopFolder();
    if (!desktop) return Stop(platform, NoDesktopFolderMessage(desktop));
    const std::filesystem::path outputPath = desktop.Folder() / PriceFileName(kind, droppedPath);
    if (NameSameFile(droppedPath, outputPath)) return Stop(platform, messages::kDroppedPriceFile);

    // Opening refuses a read-only target, so that happens before the report is read.
    std::optional<AtomicFileWriter> priceFile;
    if (mode == RunMode::Convert) {
        priceFile.emplace(outputPath, fileSystem);
        if (!priceFile->Open())
            return Stop(platform, messages::kOutputOpenFailed, AsSentence(priceFile->Result().Description()));
    }
    // No temporary file stays beside the target while a stop message is up.
    auto stopAfterOpen = [&](const Message& message) {
        if (priceFile) priceFile->Abandon();
        return Stop(platform, message);
    };

    // Read once and checked before the date is asked: a broken report never
    // shows the calendar. Text rows go straight into the temporary file; the
    // rows of the XML kinds wait in the spool for the date; a check's go nowhere.
    std::optional<TextPriceStream> textStream;
    std::optional<TextPriceRowWriter> textRows;
    XmlRowSpool xmlSpool;
    DiscardedPriceRows discardedRows(kind);
    PriceRowWriter& rows = !priceFile        ? static_cast<PriceRowWriter&>(discardedRows)
                           : IsXmlKind(kind) ? static_cast<PriceRowWriter&>(xmlSpool)
                                             : textRows.emplace(textStream.emplace(*priceFile), kind);
    std::optional<EightBitCharset> charset;
    std::optional<CheckedPriceRowWriter> checkedRows;
    std::string strEncodingRefusal;
    std::int32_t nEntryCount = 0;
    const ReportReadResult read = ReadReport(
        droppedPath, seams, progress,
        [&](const ReportDeclaration& declaration) {
            // A report whose texts cannot be read as meant gives no rows; the
            // read goes on only to find the report's own faults.
            strEncodingRefusal = EncodingRefusal(declaration);
            if (!strEncodingRefusal.empty()) return ReportRowTarget{nullptr, declaration.encoding};
            // The XML forms take UTF-8, the text and CSV forms the report's own set.
            charset = DeclaredEightBitCharset(declaration);
            checkedRows.emplace(rows, kind, charset);
            return ReportRowTarget{&*checkedRows, DecodingFor(charset ? &*charset : nullptr, IsXmlKind(kind))};
        },
        &nEntryCount);
    // Whatever the stream made of its failed reads, the user asked to stop.
    if (progress.StopAsked()) return stopAfterOpen(MakeMessage(messages::kRunCancelled));
    if (!read) return stopAfterOpen(ReportUnreadableMessage(read, droppedPath));
    if (!strEncodingRefusal.empty()) return stopAfterOpen(ReportUnreadableMessage(strEncodingRefusal, droppedPath));
    const std::vector<PriceRowError> noErrorRows;
    const std::vector<PriceRowError>& errorRows = checkedRows ? checkedRows->ErrorRows() : noErrorRows;
    const std::size_t nErrorRows = checkedRows ? checkedRows->ErrorRowCount() : 0;

    if (!priceFile) {
        // A check needs no date; one that is given is held to the rule.
        if (IsXmlKind(kind)) {
            const std::optional<EffectiveDateCheck> date = AskEffectiveDate(platform);
            if (date && !*date) return Stop(platform, MakeMessage(date->Description()));
        }
        platform.ShowMessage(CompletionMessage(nEntryCount, errorRows, nErrorRows));
        return nErrorRows == 0 ? ConversionOutcome::Completed : ConversionOutcome::CompletedWithErrorRows;
    }

    std::optional<XmlPriceRowWriter> xmlRows;
    if (IsXmlKind(kind)) {
        std::optional<EffectiveDateCheck> date = AskEffectiveDate(platform);
        if (!date) return stopAfterOpen(MakeMessage(messages::kEffectiveDateMissing));
        if (!*date) return stopAfterOpen(MakeMessage(date->Description()));
        xmlRows.emplace(*priceFile, std::move(date->strDate));
        progress.Restart();
        std::string strError;
        std::uint32_t nRow = 0;
        bool bReplayed = false;
        try {
            bReplayed = xmlSpool.Replay(
                [&](PriceRow& row) {
                    if (++nRow % kRowsBetweenProgress == 0 && !progress.Tell()) throw StopAsked{};
                    xmlRows->WriteRow(row);
                },
                strError);
        } catch (const StopAsked&) {
            return stopAfterOpen(MakeMessage(messages::kRunCancelled));
        }
        if (!bReplayed)
            return stopAfterOpen(
                MakeMessage(messages::kPriceFileWriteFailed, messages::kPriceFileWriteFailed.pszText + strError + "."));
    }

    if (xmlRows) {
        const XmlDocWriteResult printed = xmlRows->EndDocument();
        if (!printed)
            return stopAfterOpen(MakeMessage(messages::kPriceFileWriteFailed,
                                             messages::kPriceFileWriteFailed.pszText + printed.Description() + "."));
    }
    const bool bCommitted = priceFile->Commit();
    const FileWriteResult written = priceFile->Result();
    if (!bCommitted) return Stop(platform, WriteFailedMessage(written, outputPath));

    Message completion = CompletionMessage(nEntryCount, errorRows, nErrorRows);
    AddNotConfirmedNote(completion, written.strUnsynced);
    platform.ShowMessage(completion);
    platform.EndMainWindow();
    return nErrorRows == 0 ? ConversionOutcome::Completed : ConversionOutcome::CompletedWithErrorRows;
}

// The run's boundary: nothing thrown gets past it. Whatever was half built
// has been released on the way out, so nothing is written. report: the
// report's path as the messages name it, empty while there is none.
template <typename Body>
ConversionOutcome Guarded(IConversionPlatform& platform, const std::filesystem::path& report, Body body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return Stop(platform, ReportUnreadableMessage("there is not enough memory to convert it", report));
    } catch (const std::exception& error) {
        return Stop(platform, messages::kUnexpectedFailure, std::string(error.what()) + ".");
    }
}

// One run at a time, inside the boundary: whatever a second one was given,
// it is told that the first is still going.
template <typename Body>
ConversionOutcome AloneAndGuarded(IConversionPlatform& platform, const std::filesystem::path& report, Body body) {
    return Guarded(platform, report, [&] {
        const RunInProgress run;
        if (!run.Owner()) return Stop(platform, messages::kRunInProgress);
        return body();
    });
}

// The one-file rule, then the run for that file's absolute path.
ConversionOutcome HandleFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                              const ConversionSeams& seams, RunMode mode) {
    std::filesystem::path report = paths.size() == 1 ? paths.front() : std::filesystem::path();
    return AloneAndGuarded(platform, report, [&] {
        if (paths.size() != 1) return Stop(platform, messages::kOnlyOneFile);
        // A file manager always gives the full path; a command line may not.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(paths.front(), error);
        if (error)
            return Stop(platform,
                        ReportUnreadableMessage("its path cannot be made absolute (" + error.message() + ")", report));
        report = absolute;
        return Run(absolute, platform, seams, mode);
    });
}

}  // namespace

ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform) {
    return HandleDroppedFiles(paths, platform, RealFileSystem());
}

ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                                     FileSystem& fileSystem) {
    ConversionSeams seams;
    seams.pFileSystem = &fileSystem;
    return HandleFiles(paths, platform, seams, RunMode::Convert);
}

ConversionOutcome HandleDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform,
                                     const ConversionSeams& seams) {
    return HandleFiles(paths, platform, seams, RunMode::Convert);
}

ConversionOutcome CheckDroppedFiles(const std::vector<std::filesystem::path>& paths, IConversionPlatform& platform) {
    return HandleFiles(paths, platform, ConversionSeams{}, RunMode::Check);
}

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform) {
    return RunPriceConversion(droppedPath, platform, RealFileSystem());
}

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                                     FileSystem& fileSystem) {
    ConversionSeams seams;
    seams.pFileSystem = &fileSystem;
    return AloneAndGuarded(platform, droppedPath, [&] { return Run(droppedPath, platform, seams, RunMode::Convert); });
}

}  // namespace tarvex
