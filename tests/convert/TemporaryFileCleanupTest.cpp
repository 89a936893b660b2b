// A signal that ends the process while a temporary file has a name removes
// that file first; the process still ends by the signal. From the moment the
// file takes its place the run is done, and ends as it would have.

#include "TestSupport.h"
#include "files/TemporaryFileCleanup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace tarvex {
namespace {

// Where the process gets its signal while the run writes the file.
enum class SignalAt {
    Write,           // a row is written: the file is unfinished
    NamedToReplace,  // the whole file has a temporary name beside the older one
    Replace,         // the file is taking the older one's place
    FolderSync,      // in place, its folder not yet synced
};

// Sends the process a signal at a chosen step; failAt makes a call fail as well.
class SignalAtStep : public test::FailingFileSystem {
public:
    SignalAtStep(SignalAt at, int nSignal, Step failAt = Step::None)
        : FailingFileSystem(failAt), m_at(at), m_nSignal(nSignal) {}

    bool Write(std::FILE* pFile, const char* pData, std::size_t nSize) override {
        const bool bWritten = FailingFileSystem::Write(pFile, pData, nSize);
        if (m_at == SignalAt::Write) std::raise(m_nSignal);
        return bWritten;
    }
    bool Link(std::FILE* pFile, const std::filesystem::path& path) override {
        const bool bLinked = FailingFileSystem::Link(pFile, path);
        if (m_at == SignalAt::NamedToReplace && bLinked && path.filename() != "a006price.txt") std::raise(m_nSignal);
        return bLinked;
    }
    bool Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (m_at == SignalAt::Replace) std::raise(m_nSignal);
        return FailingFileSystem::Replace(pFile, from, to);
    }
    bool SyncFolder(const std::filesystem::path& folder) override {
        if (m_at == SignalAt::FolderSync) std::raise(m_nSignal);
        return FailingFileSystem::SyncFolder(folder);
    }

private:
    SignalAt m_at;
    int m_nSignal;
};

using Step = test::FailingFileSystem::Step;

struct SignalCase {
    const char* pszName;
    int nSignal;
    SignalAt at;
    bool bNamed;         // named from the start, else named only to replace the older file
    bool bIgnored;       // the process was started with the signal ignored
    Step failAt;         // a file call that fails as well
    bool bEndsBySignal;  // else the run ends with its own status: the new file in place
};

void PrintTo(const SignalCase& value, std::ostream* pStream) { *pStream << value.pszName; }

const SignalCase kSignalCases[] = {
    {"termWhileWriting", SIGTERM, SignalAt::Write, true, false, Step::None, true},
    {"interruptWhileWriting", SIGINT, SignalAt::Write, true, false, Step::None, true},
    {"hangUpWhileWriting", SIGHUP, SignalAt::Write, true, false, Step::None, true},
    {"termBetweenNamingAndReplacing", SIGTERM, SignalAt::NamedToReplace, false, false, Step::None, true},
    {"ignoredHangUpStaysIgnored", SIGHUP, SignalAt::Write, true, true, Step::None, false},
    // From the rename on the run is done: it ends as it would have.
    {"termWhileReplacing", SIGTERM, SignalAt::Replace, true, false, Step::None, false},
    {"interruptWhileReplacingTheUnnamedFile", SIGINT, SignalAt::Replace, false, false, Step::None, false},
    {"termBeforeTheFolderSync", SIGTERM, SignalAt::FolderSync, true, false, Step::None, false},
    {"hangUpBeforeTheFolderSync", SIGHUP, SignalAt::FolderSync, false, false, Step::None, false},
    // A replace that fails changed nothing: the signal ends the process then.
    {"termWhileAReplaceFails", SIGTERM, SignalAt::Replace, true, false, Step::Replace, true},
};

class TemporaryFileCleanup : public testing::TestWithParam<SignalCase> {};

TEST_P(TemporaryFileCleanup, RemovesTheNamedFileAndEndsByTheSignal) {
    const SignalCase& signalCase = GetParam();
    test::TempDir dir;
    const std::filesystem::path desktop = dir.Path() / "Desktop";
    std::filesystem::create_directory(desktop);
    test::WriteFileBytes((desktop / "a006price.txt").string(), "older");
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::ReportWithObjects(test::ReportObject("num11", "1.00") +
                                                            test::ReportObject("cusprdnum1", "707")));

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (signalCase.bIgnored) std::signal(signalCase.nSignal, SIG_IGN);
        InstallTemporaryFileCleanup();
        SignalAtStep fileSystem(signalCase.at, signalCase.nSignal, signalCase.failAt);
        fileSystem.bNamedTemporaryFiles = signalCase.bNamed;
        test::FakePlatform platform;
        platform.desktop = desktop;
        const ConversionOutcome outcome = RunPriceConversion(strReport, platform, fileSystem);
        const bool bTold = !platform.messages.empty() && platform.messages.back().strText == test::CompletionMessage(1);
        _exit(outcome == ConversionOutcome::Completed && bTold && !fileSystem.temporaryNames.empty() ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_EQ(test::ListFolder(desktop.string()), std::vector<std::string>{"a006price.txt"});
    if (!signalCase.bEndsBySignal) {
        ASSERT_TRUE(WIFEXITED(nStatus)) << "ended by signal " << WTERMSIG(nStatus);
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_EQ(test::ReadFileBytes((desktop / "a006price.txt").string()), "707,1.00\r\n");
    } else {
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << WEXITSTATUS(nStatus);
        EXPECT_EQ(WTERMSIG(nStatus), signalCase.nSignal);
        EXPECT_EQ(test::ReadFileBytes((desktop / "a006price.txt").string()), "older");
    }
}

// A program that goes on after its runs ends the hold once a run is over: a
// signal that came while the file took its place ends it then, and a signal
// during a later run ends it as during the first, its file removed.
TEST(TemporaryFileCleanupAfterARun, AHeldSignalEndsTheProcessOnceTheRunIsOver) {
    test::TempDir dir;
    const std::filesystem::path desktop = dir.Path() / "Desktop";
    std::filesystem::create_directory(desktop);
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::ReportWithObjects(test::ReportObject("num11", "1.00") +
                                                            test::ReportObject("cusprdnum1", "707")));
    const auto run = [&](SignalAt at, bool bSignal) {
        SignalAtStep signalling(at, SIGTERM);
        test::FailingFileSystem quiet(test::FailingFileSystem::Step::None);
        test::FailingFileSystem& fileSystem = bSignal ? signalling : quiet;
        fileSystem.bNamedTemporaryFiles = true;
        test::FakePlatform platform;
        platform.desktop = desktop;
        return RunPriceConversion(strReport, platform, fileSystem);
    };
    struct {
        const char* pszName;
        SignalAt secondRunAt;  // where the second run gets SIGTERM; FolderSync: none
    } const cases[] = {{"heldDuringTheFirstRun", SignalAt::FolderSync}, {"duringALaterRun", SignalAt::Write}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::filesystem::remove_all(desktop);
        std::filesystem::create_directory(desktop);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            InstallTemporaryFileCleanup();
            const bool bHeld = c.secondRunAt == SignalAt::FolderSync;
            // A signal once the file is in place waits for the run's end.
            if (run(SignalAt::FolderSync, bHeld) != ConversionOutcome::Completed) _exit(1);
            EndHeldInterruptions();
            if (bHeld) _exit(2);  // the held signal should have ended the process
            test::WriteFileBytes(desktop / "a006price.txt", "older");
            static_cast<void>(run(c.secondRunAt, true));
            _exit(3);
        }
        int nStatus = 0;
        ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
        EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGTERM)
            << "exit status " << WEXITSTATUS(nStatus) << ", signal " << WTERMSIG(nStatus);
        EXPECT_EQ(test::ListFolder(desktop.string()), std::vector<std::string>{"a006price.txt"});
        EXPECT_EQ(test::ReadFileBytes((desktop / "a006price.txt").string()),
                  c.secondRunAt == SignalAt::FolderSync ? "707,1.00\r\n" : "older");
    }
}

// SIGKILL can't be caught: a named file stays, and the next run to the same
// folder removes it, as it is held by no one.
TEST(TemporaryFileCleanupAfterKill, TheNextRunRemovesTheKilledRunsFile) {
    test::TempDir dir;
    const std::filesystem::path desktop = dir.Path() / "Desktop";
    std::filesystem::create_directory(desktop);
    test::WriteFileBytes(desktop / "a006price.txt", "older");
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::ReportWithObjects(test::ReportObject("num11", "1.00") +
                                                            test::ReportObject("cusprdnum1", "707")));
    const auto run = [&](FileSystem& fileSystem) {
        test::FakePlatform platform;
        platform.desktop = desktop;
        return RunPriceConversion(strReport, platform, fileSystem);
    };
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SignalAtStep fileSystem(SignalAt::Write, SIGKILL);
        fileSystem.bNamedTemporaryFiles = true;
        // Killed at the write: no outcome comes back.
        static_cast<void>(run(fileSystem));
        _exit(0);
    }
    int nStatus = 0;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(nStatus));
    ASSERT_EQ(test::ListFolder(desktop).size(), 2u);  // the older file and the killed run's

    test::FailingFileSystem fileSystem(test::FailingFileSystem::Step::None);
    fileSystem.bNamedTemporaryFiles = true;
    EXPECT_EQ(run(fileSystem), ConversionOutcome::Completed);
    EXPECT_EQ(test::ListFolder(desktop), std::vector<std::string>{"a006price.txt"});
    EXPECT_EQ(test::ReadFileBytes(desktop / "a006price.txt"), "707,1.00\r\n");
}

INSTANTIATE_TEST_SUITE_P(Signals, TemporaryFileCleanup, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

}  // namespace
}  // namespace tarvex
