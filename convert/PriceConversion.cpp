#include "PriceConversion.h"

#include "AtomicFileWriter.h"
#include "ConversionState.h"
#include "Messages.h"
#include "PriceFileKind.h"
#include "ReportReader.h"
#include "XmlPriceOutput.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>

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

Message CompletionMessage(std::int32_t nEntryCount) {
    const MessageText& row = g_nErrorCount == 0 ? messages::kExportComplete : messages::kExportHadErrors;
    char szText[256];
    std::snprintf(szText, sizeof szText, row.pszText, static_cast<long>(nEntryCount));
    return MakeMessage(row, szText);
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

ConversionOutcome Run(const std::filesystem::path& droppedPath, IConversionPlatform& platform, FileSystem& fileSystem) {
    g_nKind = DetectPriceFileKind(droppedPath);
    if (g_nKind == KIND_NONE) return Stop(platform, messages::kNoKindCode);

    const std::optional<std::filesystem::path> desktop = platform.DesktopFolder();
    if (!desktop || desktop->empty()) return Stop(platform, messages::kNoDesktopFolder);
    const std::filesystem::path outputPath = *desktop / PriceFileName(g_nKind, droppedPath);
    if (NameSameFile(droppedPath, outputPath)) return Stop(platform, messages::kDroppedPriceFile);

    XmlDocumentGuard xmlGuard;
    std::optional<AtomicFileWriter> textFile;
    std::optional<TextPriceStream> textStream;
    if (IsTextKind(g_nKind)) {
        // Opening refuses a read-only target, so that happens before the report is read.
        textFile.emplace(outputPath, fileSystem);
        if (!textFile->Open()) return Stop(platform, messages::kOutputOpenFailed, AsSentence(textFile->ErrorText()));
        textStream.emplace(*textFile);
    } else if (const MessageText* pStop = BeginXmlPriceDocument(platform, fileSystem)) {
        return Stop(platform, *pStop);
    }

    std::int32_t nEntryCount = 0;
    const ReportReadResult read = ParseReportFile(droppedPath, textStream ? &*textStream : nullptr, &nEntryCount);
    if (!read) {
        if (textFile) textFile->Abandon();  // gone before the message shows
        return Stop(platform, MakeMessage(messages::kReportUnreadable, DescribeReportReadFailure(read)));
    }

    if (textFile) {
        if (!textFile->Commit()) return Stop(platform, messages::kPriceFileWriteFailed, textFile->ErrorText() + ".");
    } else {
        std::string strError;
        if (EndXmlPriceDocument(outputPath, strError) != 0)
            return Stop(platform, messages::kPriceFileWriteFailed, strError + ".");
    }

    platform.ShowMessage(CompletionMessage(nEntryCount));
    platform.EndMainWindow();
    return ConversionOutcome::Completed;
}

}  // namespace

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform) {
    return RunPriceConversion(droppedPath, platform, RealFileSystem());
}

ConversionOutcome RunPriceConversion(const std::filesystem::path& droppedPath, IConversionPlatform& platform,
                                     FileSystem& fileSystem) {
    try {
        return Run(droppedPath, platform, fileSystem);
    } catch (const std::bad_alloc&) {
        // Whatever was half built has been released on the way out.
        return Stop(platform, messages::kReportUnreadable, "there is not enough memory to convert it.");
    }
}

}  // namespace tarvex
