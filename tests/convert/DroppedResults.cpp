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
#include "report/ReportByteSource.h"
#include "report/ReportStream.h"
#include "run/DesktopFolderLookup.h"
#include "run/EffectiveDate.h"
#include "text/TextDecoding.h"
#include "text/Utf16.h"

#define USE(call) static_cast<void>(call)

namespace tarvex {

void UseEveryResult(AtomicFileWriter& writer, FileSystem& fileSystem, std::FILE* pFile,
                    const std::filesystem::path& path, ReportByteSource& source, ReportFileSource& reportFile,
                    const RowWriterSource& rowsFor, const CXmlDocWriter& document, XmlPrintSink& sink,
                    XmlPriceRowWriter& xmlRows, XmlRowSpool& spool, Utf16ToUtf8& transcoder,
                    const TextDecoding& decoding, std::string& strOut) {
    char szByte[1];
    std::size_t nFault = 0;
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
    USE(document.Print(sink));
    USE(xmlRows.EndDocument());
    USE(spool.Replay([](PriceRow&) {}, strOut));
    USE(transcoder.Append("x", strOut));
    USE(transcoder.Finish());
    USE(TranscodeUtf16Document("x", strOut, nFault));
    USE(AppendReferencedCharacter(U'x', decoding, strOut));
    USE(AvailableMemoryBytes());
    USE(ParseEffectiveDate("06/01/2014"));
    USE(CheckEffectiveDate(CalendarDate{2014, 6, 1}));
    USE(DesktopFolderLookup::Check(path));
    USE(FindDesktopFolder());
}

}  // namespace tarvex
