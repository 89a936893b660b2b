// A signal that ends the process while a temporary file has a name removes
// that file first; the process still ends by the signal.

#include "TestSupport.h"
#include "files/TemporaryFileCleanup.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace tarvex {
namespace {

// Sends the process a signal at a chosen step, the file still unfinished.
class SignalAtStep : public test::FailingFileSystem {
public:
    // The base is given Step::None, so it makes no step fail and the signal is the one
    // disturbance.
    SignalAtStep(Step step, int nSignal) : FailingFileSystem(Step::None), m_step(step), m_nSignal(nSignal) {}

    // The bytes are handed to the base before the signal is raised, so the temporary file exists
    // and is not yet in place. raise returns here when the signal is ignored, and the write then
    // reports its real result and the conversion goes on.
    bool Write(std::FILE* pFile, const char* pData, std::size_t nSize) override {
        const bool bWritten = FailingFileSystem::Write(pFile, pData, nSize);
        if (m_step == Step::Write) std::raise(m_nSignal);
        return bWritten;
    }
    // Raised before the base replaces anything: the older file is still at the target, and the new
    // one already has its temporary name.
    bool Replace(std::FILE* pFile, const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (m_step == Step::Replace) std::raise(m_nSignal);
        return FailingFileSystem::Replace(pFile, from, to);
    }

private:
    Step m_step;
    int m_nSignal;
};

struct SignalCase {
    const char* pszName;
    int nSignal;
    test::FailingFileSystem::Step step;
    bool bNamed;    // named from the start, else named only to replace the older file
    bool bIgnored;  // the process was started with the signal ignored
};

void PrintTo(const SignalCase& value, std::ostream* pStream) { *pStream << value.pszName; }

using Step = test::FailingFileSystem::Step;
// In the first three cases the file has a name while it is written. The fourth gets one just
// before the replacement, a short time that needs a case of its own. In the last the conversion
// has to run to its end.
const SignalCase kSignalCases[] = {
    {"termWhileWriting", SIGTERM, Step::Write, true, false},
    {"interruptWhileWriting", SIGINT, Step::Write, true, false},
    {"hangUpWhileWriting", SIGHUP, Step::Write, true, false},
    {"termBetweenNamingAndReplacing", SIGTERM, Step::Replace, false, false},
    {"ignoredHangUpStaysIgnored", SIGHUP, Step::Write, true, true},
};

class TemporaryFileCleanup : public testing::TestWithParam<SignalCase> {};

// The signal ends a process, so the conversion runs in a forked child, and the parent judges it by
// its wait status and by what is left on the desktop.
TEST_P(TemporaryFileCleanup, RemovesTheNamedFileAndEndsByTheSignal) {
    const SignalCase& signalCase = GetParam();
    test::TempDir dir;
    const std::filesystem::path desktop = dir.Path() / "Desktop";
    std::filesystem::create_directory(desktop);
    // The older content tells the two endings apart: it must survive a signal and be replaced when
    // the signal is ignored.
    test::WriteFileBytes((desktop / "a006price.txt").string(), "older");
    const std::string strReport = dir / "a006.xml";
    test::WriteFileBytes(strReport, test::ReportWithObjects(test::ReportObject("num11", "1.00") +
                                                            test::ReportObject("cusprdnum1", "707")));

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Must come before the installation, which then meets a signal that is already ignored.
        // Set afterwards, it would undo any handler just installed and the case would prove
        // nothing.
        if (signalCase.bIgnored) std::signal(signalCase.nSignal, SIG_IGN);
        InstallTemporaryFileCleanup();
        SignalAtStep fileSystem(signalCase.step, signalCase.nSignal);
        fileSystem.bNamedTemporaryFiles = signalCase.bNamed;
        test::FakePlatform platform;
        platform.desktop = desktop;
        const ConversionOutcome outcome = RunPriceConversion(strReport, platform, fileSystem);
        // _exit skips destructors and exit handlers, so the child neither tidies up what the
        // parent still examines nor runs on as a second test runner. Code 0 also requires that a
        // temporary name was used, else the case would pass without testing anything.
        _exit(outcome == ConversionOutcome::Completed && !fileSystem.temporaryNames.empty() ? 0 : 1);
    }
    int nStatus = 0;
    // Once this returns the child has ended, so the folder can no longer change under the checks
    // below.
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_EQ(test::ListFolder(desktop.string()), std::vector<std::string>{"a006price.txt"});
    if (signalCase.bIgnored) {
        ASSERT_TRUE(WIFEXITED(nStatus));
        EXPECT_EQ(WEXITSTATUS(nStatus), 0);
        EXPECT_EQ(test::ReadFileBytes((desktop / "a006price.txt").string()), "707,1.00\r\n");
    } else {
        // The status must show death by the signal itself. A handler that removed the file and
        // then called exit would fail here.
        ASSERT_TRUE(WIFSIGNALED(nStatus)) << "exit status " << WEXITSTATUS(nStatus);
        EXPECT_EQ(WTERMSIG(nStatus), signalCase.nSignal);
        EXPECT_EQ(test::ReadFileBytes((desktop / "a006price.txt").string()), "older");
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
    // Shared by the child that is killed and by the later run in the parent, so both use the same
    // report and the same desktop.
    const auto run = [&](FileSystem& fileSystem) {
        test::FakePlatform platform;
        platform.desktop = desktop;
        return RunPriceConversion(strReport, platform, fileSystem);
    };
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SignalAtStep fileSystem(test::FailingFileSystem::Step::Write, SIGKILL);
        fileSystem.bNamedTemporaryFiles = true;
        run(fileSystem);
        // Reached just if the kill did not happen; the parent's WIFSIGNALED check then fails.
        _exit(0);
    }
    int nStatus = 0;
    // The system has closed the killed child's files by the time it is reaped, so nothing holds
    // the leftover file when the second run looks at it.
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
