#include "TestSupport.h"

#include "rows/PriceFileKind.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include <io.h>
#else
#include <sys/stat.h>
#endif

namespace tarvex::test {

namespace {

// Tests the path as given and with its links resolved, since either spelling may reach the kind
// detection. A path that cannot be resolved, such as a missing folder, is turned down.
bool HoldsNoKindCode(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return !error && DetectPriceFileKind(path.string()) == PriceFileKind::KIND_NONE &&
           DetectPriceFileKind(canonical.string()) == PriceFileKind::KIND_NONE;
}

// Finds out by making a folder and removing it again, which also covers read-only mounts that
// permission bits don't show.
bool IsWritableFolder(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_directory(path, error)) return false;
    std::random_device random;
    const std::filesystem::path probe = path / ("tarvex-probe-" + std::to_string(random()));
    if (!std::filesystem::create_directory(probe, error)) return false;
    std::filesystem::remove(probe, error);
    return true;
}

// Candidates are tried in order and the first that passes all three tests wins. The error_code
// overloads keep a bad TMPDIR from throwing: it only drops out of the list.
std::filesystem::path ChooseTestRoot() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (!error) candidates.push_back(temp);
    candidates.insert(candidates.end(), {"/tmp", "/var/tmp"});
    const std::filesystem::path working = std::filesystem::current_path(error);
    if (!error) candidates.push_back(working);
    for (const std::filesystem::path& candidate : candidates)
        if (candidate.is_absolute() && HoldsNoKindCode(candidate) && IsWritableFolder(candidate)) return candidate;
    throw std::runtime_error("no writable temporary folder whose path holds no kind code; set TMPDIR to one");
}

}  // namespace

const std::filesystem::path& TestRoot() {
    // Chosen once, at the first call, so later changes of TMPDIR or of the working folder don't
    // move the root.
    static const std::filesystem::path root = ChooseTestRoot();
    return root;
}

TempDir::TempDir() {
    std::random_device random;
    const auto& base = TestRoot();
    for (int nAttempt = 0; nAttempt < 100; ++nAttempt) {
        m_path = base / ("tarvex-test-" + std::to_string(random()));
        // False means that the name is taken, so another number is drawn; other failures throw
        // from here at once.
        if (std::filesystem::create_directory(m_path)) return;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code error;
    // Make read-only files left by a test removable again.
    // increment(error), not ++: a folder the iterator cannot enter must not throw here.
    for (std::filesystem::recursive_directory_iterator it(m_path, error), end; !error && it != end; it.increment(error))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     error);
    // Runs even when the walk above stopped early, and with an error_code, as a destructor must
    // not throw.
    std::filesystem::remove_all(m_path, error);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    // An empty file inserts nothing and sets failbit on bytes, but str() still returns the empty
    // string.
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& strBytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(strBytes.data(), static_cast<std::streamsize>(strBytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

long long DescriptorSize(int nFd) {
#ifdef _WIN32
    return _filelengthi64(nFd);
#else
    struct stat status {};
    return ::fstat(nFd, &status) == 0 ? static_cast<long long>(status.st_size) : -1;
#endif
}

std::vector<std::string> ListFolder(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator's order is unspecified; sorted names can be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReportWithObjects(const std::string& strObjects, const std::string& strRootName) {
    std::string strOpen, strClose;
    for (int i = 0; i < 6; ++i) {
        strOpen += "<FormattedAreaPair>";
        strClose += "</FormattedAreaPair>";
    }
    return "<" + strRootName + ">" + strOpen +
           "<FormattedArea><FormattedSections><FormattedSection><FormattedReportObjects>" + strObjects +
           "</FormattedReportObjects></FormattedSection></FormattedSections></FormattedArea>" + strClose + "</" +
           strRootName + ">";
}

PriceRow WorkedExampleRow() {
    PriceRow row;
    row.strItemCode = "707";
    row.strAmount = "12.50";
    row.strOrderCode = "311";
    row.strDescription = "CHICKEN WINGS";
    row.strUnitCode = "CS";
    row.strUnitPrice = "1.25";
    row.strCustomerDescription = "WINGS HOT";
    row.strReceivingUnitFlag = "1";
    return row;
}

// Name and value go in unescaped, so a caller writes & as &amp; and can also pass markup or broken
// XML on purpose.
std::string ReportObject(const std::string& strName, const std::string& strValue, const char* pszValueElement) {
    return "<FormattedReportObject><ObjectName>" + strName + "</ObjectName><" + pszValueElement + ">" + strValue +
           "</" + pszValueElement + "></FormattedReportObject>";
}

void FakePlatform::ShowMessage(const Message& message) {
    // Recorded before the hook runs, so that the hook already finds the message in messages.
    messages.push_back(message);
    if (onMessage) onMessage();
}

DesktopFolderLookup FakePlatform::DesktopFolder() {
    const DesktopFolderLookup lookup = desktop ? DesktopFolderLookup::Check(*desktop) : DesktopFolderLookup::NotNamed();
    if (afterDesktopLookup) afterDesktopLookup();
    return lookup;
}

std::optional<CalendarDate> FakePlatform::AskEffectiveDate() {
    ++nDateRequests;
    // The hook runs before the answer is read, so it can still change effectiveDate.
    if (onDateRequest) onDateRequest();
    return effectiveDate;
}

bool FailingFileSystem::FailsAt(Step step, int nUsual) const {
    if (m_failAt != step) return false;
    // With m_nError 0 a failing Write gives ENOSPC; with m_nError EIO it gives EIO.
    errno = m_nError ? m_nError : nUsual;
    return true;
}

std::FILE* FailingFileSystem::CreateUnnamed(const std::filesystem::path& folder) {
    // Checked before the failing step: with both set, this call gives ENOTSUP and the Create
    // failure shows in CreateExclusive.
    if (bNamedTemporaryFiles) {
        errno = ENOTSUP;
        return nullptr;
    }
    if (FailsAt(Step::Create, EACCES)) return nullptr;
    return FileSystem::CreateUnnamed(folder);
}

std::FILE* FailingFileSystem::CreateExclusive(const std::filesystem::path& path) {
    if (FailsAt(Step::Create, EACCES)) return nullptr;
    // Noted before the attempt, so a name whose creation then fails is listed too; Link lists a
    // name only once it exists.
    temporaryNames.push_back(path);
    return FileSystem::CreateExclusive(path);
}

bool FailingFileSystem::Write(std::FILE* pFile, const char* pData, std::size_t nSize) {
    if (m_failAt == Step::Write) {
        // Half the bytes reach the disk, then it is full.
        static_cast<void>(FileSystem::Write(pFile, pData, nSize / 2));
        FailsAt(Step::Write, ENOSPC);
        return false;
    }
    return FileSystem::Write(pFile, pData, nSize);
}

bool FailingFileSystem::Sync(std::FILE* pFile) { return !FailsAt(Step::Sync, EIO) && FileSystem::Sync(pFile); }

bool FailingFileSystem::Link(std::FILE* pFile, const std::filesystem::path& path) {
    if (FailsAt(Step::Link, EIO)) return false;
    const bool bLinked = FileSystem::Link(pFile, path);
    if (bLinked) temporaryNames.push_back(path);
    return bLinked;
}

bool FailingFileSystem::Close(std::FILE* pFile) {
    // The real close comes first, so the handle is released even when a failure is to be reported.
    const bool bClosed = FileSystem::Close(pFile);
    return !FailsAt(Step::Close, EIO) && bClosed;
}

bool FailingFileSystem::Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) {
    return !FailsAt(Step::Replace, ENOENT) && FileSystem::Replace(pFile, from, to);
}

}  // namespace tarvex::test

namespace tarvex::test {

// The folder lives until the return, so everything a test wants to look at must be copied into the
// result here.
ConversionResult ConvertReport(const std::string& strReportBytes, const std::string& strReportName,
                               std::optional<CalendarDate> effectiveDate,
                               const std::optional<std::string>& olderPriceFile) {
    TempDir dir;
    std::filesystem::create_directory(dir.Path() / "Desktop");
    // The older file gets the name the run would choose for this report, so that the run meets it
    // as its own target.
    if (olderPriceFile)
        WriteFileBytes(dir.Path() / "Desktop" / PriceFileName(DetectPriceFileKind(strReportName), strReportName),
                       *olderPriceFile);
    const std::string strReportPath = dir / strReportName;
    WriteFileBytes(strReportPath, strReportBytes);
    FakePlatform platform;
    platform.desktop = dir / "Desktop";
    platform.effectiveDate = effectiveDate;
    ConversionResult result;
    result.outcome = RunPriceConversion(strReportPath, platform);
    result.messages = platform.messages;
    result.bEnded = platform.bEnded;
    result.desktopFiles = ListFolder(*platform.desktop);
    // Read only when the desktop holds exactly one file. With none or several, output stays empty
    // and desktopFiles tells which; an older price file left in place counts as output too.
    if (result.desktopFiles.size() == 1)
        result.output = ReadFileBytes((dir.Path() / "Desktop" / result.desktopFiles[0]).string());
    return result;
}

std::string CompletionMessage(long nEntries) {
    return "Export Complete.\nEntries written to price file: " + std::to_string(nEntries) + ".";
}

std::string ErrorRowsMessage(long nErrorRows) {
    return "Errors in this file.\nError Count: " + std::to_string(nErrorRows) +
           ".\nDon't send this file - it is invalid.";
}

}  // namespace tarvex::test
