// Every fallible call of the core and its platform, its result used. The
// check (CheckDroppedResults.cmake) compiles this file once as it is, and
// once for each USE with that one result dropped, which must not compile:
// a failure that nobody looks at is told as nothing.

#include "DesktopFolder.h"
#include "files/AtomicFileWriter.h"
#include "files/FileSystem.h"
#include "forms/XmlDocWriter.h"
#include "forms/XmlPriceRowWriter.h"
#include "forms/XmlRowSpool.h"
#include "report/AvailableMemory.h"
#include "report/BatchParseQueue.h"
#include "report/BatchWalk.h"
#include "report/ReportByteSource.h"
#include "report/ReportStream.h"
#include "report/ReportWindow.h"
#include "run/ConversionPlatform.h"
#include "run/DesktopFolderLookup.h"
#include "run/EffectiveDate.h"
#include "run/PriceConversion.h"
#include "run/RunProgress.h"
#include "text/EightBitCharset.h"
#include "text/TextDecoding.h"
#include "text/Utf16.h"

#define USE(call) static_cast<void>(call)

namespace tarvex {

void UseEveryResult(AtomicFileWriter& writer, FileSystem& fileSystem, std::FILE* pFile,
                    const std::filesystem::path& path, ReportByteSource& source, ReportFileSource& reportFile,
                    const RowWriterSource& rowsFor, const CXmlDocWriter& document, XmlPrintSink& sink,
                    XmlPriceRowWriter& xmlRows, XmlRowSpool& spool, Utf16ToUtf8& transcoder,
                    const TextDecoding& decoding, std::string& strOut, ReportWindow& window, ParseJob& job,
                    BatchWalk& walk, const pugi::xml_document& parsed, IConversionPlatform& platform,
                    RunProgress& progress, MeteredReportSource& metered, const EightBitCharset& charset) {
    char szByte[1];
    std::size_t nFault = 0;
    bool bMore = false;
    USE(writer.Open());
    USE(writer.Write("x"));
    USE(writer.Commit());
    USE(fileSystem.CreateUnnamed(path));
    USE(fileSystem.CreateExclusive(path));
    USE(fileSystem.Write(pFile, "x", 1));
    USE(fileSystem.Sync(pFile));
    USE(fileSystem.Link(pFile, path));
    USE(fileSystem.Replace(pFile, path, path));
    USE(fileSystem.Close(pFile));
    USE(fileSystem.Remove(path));
    USE(fileSystem.RemoveIfAbandoned(path));
    USE(fileSystem.SyncFolder(path));
    USE(source.ReadSome(szByte, 1));
    USE(source.Seek(0));
    USE(source.Finish());
    USE(reportFile.Open(path));
    USE(StreamReportFile(path, rowsFor, nullptr));
    USE(StreamReport(source, rowsFor, nullptr));
    USE(window.Fill(0, bMore));
    USE(window.Reload(0));
    USE(BatchParseQueue::Start(1, 4, 0));
    USE(job.Reserve(1));
    USE(walk.Walk(parsed, job.parsed, true, true));
    USE(walk.Finish());
    USE(metered.ReadSome(szByte, 1));
    USE(metered.Seek(0));
    USE(progress.Tell(1));
    USE(progress.Tell());
    USE(document.Print(sink));
    USE(xmlRows.EndDocument());
    USE(spool.Replay([](PriceRow&) {}, strOut));
    USE(transcoder.Append("x", strOut));
    USE(transcoder.Finish());
    USE(TranscodeUtf16Document("x", strOut, nFault));
    USE(AppendReferencedCharacter(U'x', decoding, strOut));
    USE(AvailableMemoryBytes());
    USE(charset.ByteOf(U'x'));
    USE(ParseEffectiveDate("06/01/2014"));
    USE(CheckEffectiveDate(CalendarDate{2014, 6, 1}));
    USE(DesktopFolderLookup::Check(path));
    USE(FindDesktopFolder());
    USE(platform.AskEffectiveDate());
    USE(platform.ReportProgress(ConversionProgress{}));
    USE(platform.DesktopFolder());
    USE(HandleDroppedFiles({path}, platform));
    USE(CheckDroppedFiles({path}, platform));
    USE(RunPriceConversion(path, platform));
}

}  // namespace tarvex
