#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and
// writes, report fixtures and a fake platform.

#include "files/FileSystem.h"
#include "forms/XmlPrinter.h"
#include "report/AvailableMemory.h"
#include "rows/PriceRow.h"
#include "run/ConversionPlatform.h"
#include "run/PriceConversion.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvex::test {

// The folder every test makes its own folders in. The run reads the kind from
// anywhere in a path, so this is the system's temporary folder only when its
// path holds no kind code; otherwise the first such of /tmp, /var/tmp and the
// working folder. Throws when none is usable.
const std::filesystem::path& TestRoot();

// A fresh folder under TestRoot(), removed with everything in it at the end of
// the test.
// Gathers printed XML in a string.
struct StringSink : XmlPrintSink {
    void Write(std::string_view strPiece) override { strText += strPiece; }
    std::string strText;
};

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& strName) const { return (m_path / strName).string(); }

private:
    std::filesystem::path m_path;
};

// Gives the readers a memory figure of the test's choosing while it lives
// (none: as if the system gave none).
class AvailableMemoryOf {
public:
    explicit AvailableMemoryOf(std::optional<std::uint64_t> nBytes) {
        SetAvailableMemoryProbe([nBytes] { return nBytes; });
    }
    ~AvailableMemoryOf() { SetAvailableMemoryProbe({}); }
    AvailableMemoryOf(const AvailableMemoryOf&) = delete;
    AvailableMemoryOf& operator=(const AvailableMemoryOf&) = delete;
};

std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& strBytes);
// The size of an open file, by its descriptor; -1 when it can't be had.
long long DescriptorSize(int nFd);
// Names of the entries of a folder, sorted.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

// A report whose one FormattedReportObjects element holds strObjects, behind
// the root and the six levels of pairs.
std::string ReportWithObjects(const std::string& strObjects, const std::string& strRootName = "r");
// One report object: <FormattedReportObject><ObjectName>name</ObjectName><Value>value</Value>...
std::string ReportObject(const std::string& strName, const std::string& strValue,
                         const char* pszValueElement = "Value");

// The row of the worked example: item 707, amount 12.50, order code 311,
// CHICKEN WINGS, CS, unit price 1.25, WINGS HOT, receiving-unit flag "1".
PriceRow WorkedExampleRow();

// A platform that records what the run shows and answers from its fields.
class FakePlatform : public IConversionPlatform {
public:
    using Message = tarvex::Message;

    std::optional<std::filesystem::path> desktop;  // the desktop folder to report
    std::optional<CalendarDate> effectiveDate;     // none: the user cancels
    std::vector<Message> messages;
    int nDateRequests = 0;
    bool bEnded = false;
    // Runs when the completion message shows, to look at the disk at that moment.
    std::function<void()> onMessage;
    // Runs while the date is asked, as a nested event loop would let things happen.
    std::function<void()> onDateRequest;

    void ShowMessage(const Message& message) override;
    std::optional<CalendarDate> AskEffectiveDate() override;
    // Runs once the desktop folder was looked up, as if the folder changed meanwhile.
    std::function<void()> afterDesktopLookup;

    DesktopFolderLookup DesktopFolder() override;
    void EndMainWindow() override { bEnded = true; }
};

// A real file system whose chosen call fails, as a full disk or a vanished
// folder would make it.
class FailingFileSystem : public FileSystem {
public:
    enum class Step { None, Create, Write, Sync, Link, Close, Replace };
    explicit FailingFileSystem(Step failAt, int nError = 0) : m_failAt(failAt), m_nError(nError) {}

    // Temporary files get names from the start, as where the file system
    // offers no unnamed files.
    bool bNamedTemporaryFiles = false;
    // Every name a temporary file was given, in order.
    std::vector<std::filesystem::path> temporaryNames;

    std::FILE* CreateUnnamed(const std::filesystem::path& folder) override;
    std::FILE* CreateExclusive(const std::filesystem::path& path) override;
    bool Write(std::FILE* pFile, const char* pData, std::size_t nSize) override;
    bool Sync(std::FILE* pFile) override;
    bool Link(std::FILE* pFile, const std::filesystem::path& path) override;
    bool Close(std::FILE* pFile) override;
    bool Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) override;

private:
    // Sets errno to the chosen error, or to nUsual, when step is the failing one.
    bool FailsAt(Step step, int nUsual) const;

    Step m_failAt;
    int m_nError;  // 0: the usual error of the step
};

}  // namespace tarvex::test

namespace tarvex::test {

// One whole conversion of a report written to a temporary folder, with a
// temporary desktop, as a drop of that file would run it.
struct ConversionResult {
    ConversionOutcome outcome;
    std::vector<FakePlatform::Message> messages;
    std::optional<std::string> output;  // the price file's bytes, when it exists
    std::vector<std::string> desktopFiles;
    bool bEnded = false;
    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().strText; }
};

// olderPriceFile: the bytes of a price file the run finds on the desktop.
ConversionResult ConvertReport(const std::string& strReportBytes, const std::string& strReportName,
                               std::optional<CalendarDate> effectiveDate = CalendarDate{2014, 6, 1},
                               const std::optional<std::string>& olderPriceFile = std::nullopt);

// "Export Complete.\nEntries written to price file: N."
std::string CompletionMessage(long nEntries);
// "Errors in this file.\nError Count: N.\nDon't send this file - it is invalid."
std::string ErrorRowsMessage(long nErrorRows);

}  // namespace tarvex::test
