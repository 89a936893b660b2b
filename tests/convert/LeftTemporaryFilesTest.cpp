// What a run finds beside the price file it writes: temporary files a killed
// run left (removed, but only those of its own exact name pattern and never
// one a live run writes), and a price file or a temporary file held by
// someone else when it is to be replaced (named in the stop, with what to do).

#include "TestSupport.h"
#include "files/PathText.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// A file held open as a live run holds its temporary file: locked on POSIX,
// open without shared delete on Windows.
class LiveRunFile {
public:
    explicit LiveRunFile(const fs::path& path) {
#ifdef _WIN32
        m_hFile = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(m_hFile, INVALID_HANDLE_VALUE);
#else
        m_nFd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        EXPECT_GE(m_nFd, 0);
        EXPECT_EQ(::flock(m_nFd, LOCK_EX | LOCK_NB), 0);
#endif
    }
    ~LiveRunFile() {
#ifdef _WIN32
        CloseHandle(m_hFile);
#else
        ::close(m_nFd);
#endif
    }
    LiveRunFile(const LiveRunFile&) = delete;
    LiveRunFile& operator=(const LiveRunFile&) = delete;

private:
#ifdef _WIN32
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
#else
    int m_nFd = -1;
#endif
};

class LeftTemporaryFiles : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(Desktop());
        m_platform.desktop = Desktop();
        m_platform.effectiveDate = CalendarDate{2014, 6, 1};
    }
    fs::path Desktop() const { return m_dir.Path() / "Desktop"; }
    std::string Report(const std::string& strName) const {
        test::WriteFileBytes(m_dir / strName, test::ReportWithObjects(test::ReportObject("num11", "23.75") +
                                                                      test::ReportObject("cusprdnum1", "10452")));
        return m_dir / strName;
    }

    test::TempDir m_dir;
    test::FakePlatform m_platform;
};

TEST_F(LeftTemporaryFiles, OnlyOurOwnAbandonedFilesAreRemoved) {
    const struct {
        const char* pszName;
        bool bRemoved;
    } kFiles[] = {
        {".a006price.txt.0123abcd0.tmp", true},     // left by a killed run
        {".a006price.txt.deadbeef42.tmp", true},    // its forty-third name
        {".a006price.txt.0123abcd.tmp", false},     // no attempt number
        {".a006price.txt.0123abcd123.tmp", false},  // three digits
        {".a006price.txt.0123ABCE0.tmp", false},    // not our spelling
        {".a006price.txt.0123abcg0.tmp", false},    // no hex digits
        {".a005price.csv.0123abcd0.tmp", false},    // another price file's
        {"a006price.txt.0123abcd0.tmp", false},     // not hidden
        {".a006price.txt.0123abcd0.tmp.bak", false}, {"a006price.txt", false},
    };
    for (const auto& file : kFiles) test::WriteFileBytes(Desktop() / file.pszName, "left");
    fs::create_directory(Desktop() / ".a006price.txt.0123abcd7.tmp");  // a folder is no file of ours
    const LiveRunFile live(Desktop() / ".a006price.txt.89abcdef1.tmp");

    ASSERT_EQ(RunPriceConversion(Report("a006.xml"), m_platform), ConversionOutcome::Completed);
    std::vector<std::string> expected = {".a006price.txt.0123abcd7.tmp", ".a006price.txt.89abcdef1.tmp"};
    for (const auto& file : kFiles)
        if (!file.bRemoved) expected.push_back(file.pszName);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(test::ListFolder(Desktop()), expected);
    EXPECT_EQ(test::ReadFileBytes(Desktop() / "a006price.txt"), "10452,23.75\r\n");
}

// The file system says the price file is still held when it is to be
// replaced: by another program, or, when a live run's temporary file for it
// is there, by that run.
TEST_F(LeftTemporaryFiles, AHeldPriceFileIsNamedWithWhatToDo) {
    for (const bool bAnotherRun : {false, true}) {
        for (const char* pszReport : {"a021.xml", "dm01.xml"}) {
            const std::string strPriceFile = pszReport[0] == 'a' ? "a021price.csv" : "dm01price.xml";
            SCOPED_TRACE(std::string(pszReport) + (bAnotherRun ? ", another run" : ", another program"));
            const fs::path priceFile = Desktop() / strPriceFile;
            test::WriteFileBytes(priceFile, "older");
            std::optional<LiveRunFile> otherRun;
            if (bAnotherRun) otherRun.emplace(Desktop() / ("." + strPriceFile + ".00c0ffee0.tmp"));
            test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::Replace, EBUSY);
            m_platform.messages.clear();
            EXPECT_EQ(RunPriceConversion(Report(pszReport), m_platform, fileSystem), ConversionOutcome::Stopped);
            ASSERT_EQ(m_platform.messages.size(), 1u);
            const Message& message = m_platform.messages[0];
            const std::string strPath = PathText(priceFile);
            if (bAnotherRun) {
                EXPECT_EQ(message.strText, "Failed to write the price file: another run is writing " + strPath +
                                               " at this moment. Wait until it has finished, then drop the report "
                                               "again.");
                EXPECT_EQ(message.strCommandLineText, "Failed to write the price file: another run is writing " +
                                                          strPath +
                                                          " at this moment. Wait until it has finished, then run the "
                                                          "conversion again.");
            } else {
                EXPECT_EQ(message.strText, "Failed to write the price file: " + strPath +
                                               " is open in another program. Close it there, then drop the report "
                                               "again.");
                EXPECT_EQ(message.strCommandLineText, "Failed to write the price file: " + strPath +
                                                          " is open in another program. Close it there, then run the "
                                                          "conversion again.");
            }
            EXPECT_EQ(message.icon, MessageIcon::Error);
            EXPECT_EQ(test::ReadFileBytes(priceFile), "older");
            otherRun.reset();
            fs::remove(Desktop() / ("." + strPriceFile + ".00c0ffee0.tmp"));
            EXPECT_EQ(test::ListFolder(Desktop()), std::vector<std::string>{strPriceFile});
            fs::remove(priceFile);
        }
    }
}

}  // namespace
}  // namespace tarvex
