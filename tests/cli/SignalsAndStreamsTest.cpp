// tarvex-convert under what scripts and terminals do to it: standard output
// closed or a pipe nobody reads, the process interrupted or killed at any
// moment, a report larger than the machine's memory. The price file is whole
// or untouched, and no temporary file is left.

#include "OneItemReport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <thread>

namespace tarvex {
namespace {

enum class Stdout { DevNull, BrokenPipe, Closed, Full };

struct Child {
    pid_t pid = -1;
    int nErrFd = -1;
};

// Starts the converter with HOME in strHome and its desktop there; stderr is a
// pipe the caller reads, stdout as asked (its text is not looked at here).
Child StartConverter(const std::vector<std::string>& arguments, const std::string& strHome, Stdout stdoutMode) {
    std::vector<std::string> environment = {"HOME=" + strHome, "XDG_CONFIG_HOME=" + strHome + "/.config",
                                            "PATH=/usr/bin:/bin", "LANG=C.UTF-8"};
    for (const char* pszKeep : {"ASAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* pszValue = std::getenv(pszKeep)) environment.push_back(std::string(pszKeep) + "=" + pszValue);
    std::vector<std::string> argv = {TARVEX_CONVERT_BINARY};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) throw std::runtime_error("pipe");
    // Nobody reads a broken pipe: its reading end is gone before the child writes.
    if (stdoutMode == Stdout::BrokenPipe) close(outPipe[0]);
    const pid_t pid = fork();
    if (pid == 0) {
        if (stdoutMode == Stdout::Closed)
            close(1);
        else if (stdoutMode == Stdout::DevNull)
            dup2(open("/dev/null", O_WRONLY), 1);
        else if (stdoutMode == Stdout::Full)
            dup2(open("/dev/full", O_WRONLY), 1);
        else
            dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        std::vector<char*> args, env;
        for (auto& s : argv) args.push_back(s.data());
        for (auto& s : environment) env.push_back(s.data());
        args.push_back(nullptr);
        env.push_back(nullptr);
        for (int nFd = 3; nFd < 256; ++nFd) close(nFd);
        signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        execve(args[0], args.data(), env.data());
        _exit(127);
    }
    close(outPipe[1]);
    if (stdoutMode != Stdout::BrokenPipe) close(outPipe[0]);
    close(errPipe[1]);
    return {pid, errPipe[0]};
}

struct Ended {
    bool bExited = false;
    int nStatus = -1;  // exit status, or the signal that ended it
    std::string strErr;
};

Ended WaitFor(const Child& child) {
    Ended ended;
    char szBuffer[4096];
    for (ssize_t n; (n = read(child.nErrFd, szBuffer, sizeof szBuffer)) > 0;)
        ended.strErr.append(szBuffer, static_cast<std::size_t>(n));
    close(child.nErrFd);
    int nStatus = 0;
    waitpid(child.pid, &nStatus, 0);
    ended.bExited = WIFEXITED(nStatus);
    ended.nStatus = ended.bExited ? WEXITSTATUS(nStatus) : WTERMSIG(nStatus);
    return ended;
}

class SignalsAndStreams : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.Path() / "home/.config");
        std::filesystem::create_directories(m_dir.Path() / "home/Desktop");
        test::WriteFileBytes(m_dir / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
    }
    std::string Home() const { return m_dir / "home"; }
    std::string Desktop() const { return m_dir / "home/Desktop"; }
    std::string Report(const std::string& strName, const std::string& strBytes) const {
        test::WriteFileBytes(m_dir / strName, strBytes);
        return m_dir / strName;
    }
    std::vector<std::string> Arguments(const std::string& strReport) const {
        return {"--effective-date", "06/01/2014", strReport};
    }

    test::TempDir m_dir;
};

// One rule for every stdout that takes no message, closed, a pipe nobody
// reads, a full disk: the exit status is the run's, and stderr says in one
// line that the messages did not reach stdout.
TEST_F(SignalsAndStreams, APriceFileWrittenExitsZeroWhateverBecameOfStdout) {
    const std::string strReport =
        test::ReportWithObjects(test::ReportObject("num11", "23.75") + test::ReportObject("cusprdnum1", "10452"));
    for (const Stdout mode : {Stdout::BrokenPipe, Stdout::Closed, Stdout::Full}) {
        for (const char* pszReport : {"a006.xml", "dm01.xml"}) {
            SCOPED_TRACE(static_cast<int>(mode));
            const std::string strPriceFile = Desktop() + (pszReport[0] == 'a' ? "/a006price.txt" : "/dm01price.xml");
            const Ended ended = WaitFor(StartConverter(Arguments(Report(pszReport, strReport)), Home(), mode));
            EXPECT_TRUE(ended.bExited) << pszReport << " ended by signal " << ended.nStatus;
            EXPECT_EQ(ended.nStatus, 0) << pszReport << ended.strErr;
            EXPECT_EQ(ended.strErr, "tarvex-convert: the messages could not be written to standard output\n");
            const std::string strWritten = test::ReadFileBytes(strPriceFile);
            if (pszReport[0] == 'a')
                EXPECT_EQ(strWritten, "10452,23.75\r\n");
            else
                EXPECT_EQ(strWritten.rfind("</emsfile>\r\n"), strWritten.size() - 12) << strWritten;
            std::filesystem::remove(strPriceFile);
        }
    }
}

// A run that has nothing for stdout loses nothing there: a refusal with
// stdout closed or full is told on stderr alone, with its own status.
TEST_F(SignalsAndStreams, ARefusalWithStdoutGoneSaysOnlyItsReason) {
    for (const Stdout mode : {Stdout::BrokenPipe, Stdout::Closed, Stdout::Full}) {
        SCOPED_TRACE(static_cast<int>(mode));
        const Ended ended = WaitFor(StartConverter({Report("week.xml", test::OneItemReport())}, Home(), mode));
        EXPECT_TRUE(ended.bExited);
        EXPECT_EQ(ended.nStatus, 1);
        EXPECT_EQ(ended.strErr, "tarvex-convert: Files names must start with a005, a006,a021,dm01,dd01\n");
    }
}

// Unnamed temporary files need O_TMPFILE in the desktop's file system.
bool FolderTakesUnnamedFiles(const std::string& strFolder) {
#ifdef O_TMPFILE
    const int nFd = open(strFolder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (nFd < 0) return false;
    close(nFd);
    return true;
#else
    (void)strFolder;
    return false;
#endif
}

TEST_F(SignalsAndStreams, AConversionKilledAtAnyMomentLeavesNoTemporaryFile) {
    const std::string strItems = test::ReportOfItems(60000);
    struct Kind {
        const char* pszReport;
        const char* pszPriceFile;
        std::string strComplete;  // the price file of a finished run
        double seconds = 0;       // how long a finished run takes
    } kinds[] = {{"a006-large.xml", "a006price.txt", {}}, {"dm01-large.xml", "dm01price.xml", {}}};
    for (Kind& kind : kinds) {
        const std::string strReport = Report(kind.pszReport, strItems);
        const auto start = std::chrono::steady_clock::now();
        const Ended ended = WaitFor(StartConverter(Arguments(strReport), Home(), Stdout::DevNull));
        kind.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(ended.nStatus, 0) << ended.strErr;
        kind.strComplete = test::ReadFileBytes(Desktop() + "/" + kind.pszPriceFile);
        std::filesystem::remove(Desktop() + "/" + kind.pszPriceFile);
    }

    // SIGKILL can't be caught: only an unnamed file is sure to go with the
    // process, and with no older file it never gets a temporary name.
    std::vector<int> signals = {SIGTERM, SIGINT, SIGHUP};
    if (FolderTakesUnnamedFiles(Desktop())) signals.push_back(SIGKILL);
    std::mt19937 random(20261218);
    int nInterrupted = 0;
    for (const int nSignal : signals) {
        for (const Kind& kind : kinds) {
            const std::string strPriceFile = Desktop() + "/" + kind.pszPriceFile;
            const bool bOlder = nSignal != SIGKILL;
            for (int nRound = 0; nRound < 5; ++nRound) {
                if (bOlder) test::WriteFileBytes(strPriceFile, "older");
                const auto delay = std::chrono::duration<double>(kind.seconds * 1.1 * (random() % 1000) / 1000.0);
                const Child child = StartConverter(Arguments(m_dir / kind.pszReport), Home(), Stdout::DevNull);
                std::this_thread::sleep_for(delay);
                kill(child.pid, nSignal);
                const Ended ended = WaitFor(child);
                SCOPED_TRACE(std::string(kind.pszReport) + ", signal " + std::to_string(nSignal) + " after " +
                             std::to_string(delay.count()) + " s");
                if (ended.bExited) {
                    EXPECT_EQ(ended.nStatus, 0) << ended.strErr;  // it finished first
                } else {
                    EXPECT_EQ(ended.nStatus, nSignal);
                    ++nInterrupted;
                }
                const std::vector<std::string> left = test::ListFolder(Desktop());
                if (left.empty()) {
                    EXPECT_FALSE(bOlder);
                    continue;
                }
                EXPECT_EQ(left, std::vector<std::string>{kind.pszPriceFile});
                const std::string strLeft = test::ReadFileBytes(strPriceFile);
                // Ended by the signal, it changed nothing; a run that put its
                // file in place ends with its own status. SIGKILL waits for
                // nothing: it may come after the file took its place.
                if (ended.bExited || nSignal == SIGKILL)
                    EXPECT_EQ(strLeft, kind.strComplete) << strLeft.substr(0, 40);
                else
                    EXPECT_TRUE(bOlder && strLeft == "older") << strLeft.substr(0, 40);
                std::filesystem::remove(strPriceFile);
            }
        }
    }
    EXPECT_GT(nInterrupted, 0);  // the moments fell inside the runs
}

TEST_F(SignalsAndStreams, AReportLargerThanTheMemoryIsReadAWindowAtATime) {
    // A terabyte that takes no room on the disk, NUL bytes after its first
    // tag: refused at its first window, long before its end.
    const std::string strReport = Report("a006-huge.xml", "<r>");
    std::filesystem::resize_file(strReport, std::uintmax_t(1) << 40);
    const Ended ended = WaitFor(StartConverter(Arguments(strReport), Home(), Stdout::DevNull));
    EXPECT_TRUE(ended.bExited);
    EXPECT_EQ(ended.nStatus, 1);
    EXPECT_EQ(ended.strErr, "tarvex-convert: Cannot read the report file " + strReport +
                                ": it contains a NUL byte, which XML does not allow (line 1, column 4).\n");
    EXPECT_TRUE(test::ListFolder(Desktop()).empty());
}

}  // namespace
}  // namespace tarvex
