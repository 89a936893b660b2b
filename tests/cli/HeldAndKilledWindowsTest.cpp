// tarvex-convert.exe beside other programs: a sync client that opens every
// new file, a spreadsheet that holds the price file, another converter
// writing the same file, and the end of the process at any moment
// (TerminateProcess, as Task Manager and a logoff end it). The price file is
// whole or untouched, and no temporary file is left.

#include "OneItemReport.h"
#include "ProcessRunner.h"
#include "TestSupport.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program started and left running; ended when the object ends.
class StartedProgram {
public:
    explicit StartedProgram(std::wstring strCommandLine) {
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        if (!CreateProcessW(nullptr, strCommandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                            &startup, &process))
            throw std::runtime_error("CreateProcessW failed with " + std::to_string(GetLastError()));
        CloseHandle(process.hThread);
        m_hProcess = process.hProcess;
    }
    ~StartedProgram() {
        End();
        CloseHandle(m_hProcess);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    // Ends it as Task Manager does.
    void End() {
        TerminateProcess(m_hProcess, 255);
        WaitForSingleObject(m_hProcess, INFINITE);
    }
    bool Ended(std::chrono::milliseconds wait) const {
        return WaitForSingleObject(m_hProcess, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0;
    }

private:
    HANDLE m_hProcess = nullptr;
};

std::wstring Quoted(const fs::path& path) { return L"\"" + path.wstring() + L"\""; }

// Whether some program holds the file so that it can't be deleted.
bool IsHeld(const fs::path& path) {
    const HANDLE hFile = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(hFile);
    return false;
}

// A holder started under wine can take seconds to open its file when the
// machine is busy.
bool WaitUntilHeld(const fs::path& path) {
    for (int nWait = 0; nWait < 1000; ++nWait) {
        if (IsHeld(path)) return true;
        std::this_thread::sleep_for(10ms);
    }
    return IsHeld(path);
}

// The folder's names once wine's server has closed the handles of a program
// that just ended, which it does just after the end is seen.
std::vector<std::string> SettledListing(const fs::path& folder, const std::vector<std::string>& expected) {
    std::vector<std::string> names = test::ListFolder(folder);
    for (int nWait = 0; nWait < 300 && names != expected; ++nWait) {
        std::this_thread::sleep_for(10ms);
        names = test::ListFolder(folder);
    }
    return names;
}

class HeldAndKilled : public testing::Test {
protected:
    void SetUp() override { fs::create_directory(Output()); }
    fs::path Output() const { return m_dir.Path() / "out"; }
    fs::path Report(const std::string& strName, const std::string& strBytes) const {
        test::WriteFileBytes(m_dir.Path() / strName, strBytes);
        return m_dir.Path() / strName;
    }
    std::vector<std::string> Arguments(const fs::path& report) const {
        return {"--output-dir", Output().u8string(), report.u8string()};
    }
    test::ProcessRun Convert(const fs::path& report) const {
        test::ProcessOptions options;
        options.timeout = 120s;
        return test::RunProcess(fs::absolute(TARVEX_CONVERT_BINARY), Arguments(report), options);
    }
    std::wstring ConvertCommandLine(const fs::path& report) const {
        return Quoted(fs::absolute(TARVEX_CONVERT_BINARY)) + L" --output-dir " + Quoted(Output()) + L" " +
               Quoted(report);
    }
    std::wstring HolderCommandLine(const wchar_t* pszMode, const fs::path& path, int nMilliseconds) const {
        return Quoted(fs::absolute(FILE_HOLDER_BINARY)) + L" " + pszMode + L" " + Quoted(path) + L" " +
               std::to_wstring(nMilliseconds);
    }

    test::TempDir m_dir;
};

// The sync client can't open the new file at all, and waits for nothing
// the converter needs.
TEST_F(HeldAndKilled, ASyncClientOpeningEveryNewFileFailsNoRun) {
    const fs::path report = Report("a006-large.xml", test::ReportOfItems(60000));
    const fs::path priceFile = Output() / "a006price.txt";
    for (int nRound = 0; nRound < 3; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        test::WriteFileBytes(priceFile, "older");
        const StartedProgram syncClient(HolderCommandLine(L"watch", Output(), 30000));
        std::this_thread::sleep_for(300ms);  // its first look
        const test::ProcessRun run = Convert(report);
        EXPECT_EQ(run.nExit, 0) << run.strErr;
        EXPECT_EQ(test::ListFolder(Output()), std::vector<std::string>{"a006price.txt"});
        const std::string strWritten = test::ReadFileBytes(priceFile);
        EXPECT_EQ(strWritten.rfind("69999,23.75\r\n"), strWritten.size() - 13);
    }
}

TEST_F(HeldAndKilled, APriceFileHeldForAMomentIsWaitedFor) {
    const fs::path report = Report("a021.xml", test::ReportOfItems(1));
    const fs::path priceFile = Output() / "a021price.csv";
    test::WriteFileBytes(priceFile, "older");
    const StartedProgram holder(HolderCommandLine(L"hold", priceFile, 800));
    ASSERT_TRUE(WaitUntilHeld(priceFile));
    const test::ProcessRun run = Convert(report);
    EXPECT_EQ(run.nExit, 0) << run.strErr;
    EXPECT_NE(test::ReadFileBytes(priceFile), "older");
    EXPECT_EQ(test::ListFolder(Output()), std::vector<std::string>{"a021price.csv"});
}

TEST_F(HeldAndKilled, APriceFileOpenInASpreadsheetIsNamed) {
    const fs::path report = Report("a021.xml", test::ReportOfItems(1));
    const fs::path priceFile = Output() / "a021price.csv";
    test::WriteFileBytes(priceFile, "older");
    const StartedProgram spreadsheet(HolderCommandLine(L"hold", priceFile, 60000));
    ASSERT_TRUE(WaitUntilHeld(priceFile));
    const test::ProcessRun run = Convert(report);
    EXPECT_EQ(run.nExit, 1);
    EXPECT_NE(run.strErr.find("tarvex-convert: Failed to write the price file: "), std::string::npos) << run.strErr;
    EXPECT_NE(run.strErr.find("a021price.csv is open in another program. Close it there, then run the conversion "
                              "again.\r\n"),
              std::string::npos)
        << run.strErr;
    EXPECT_EQ(test::ReadFileBytes(priceFile), "older");
    EXPECT_EQ(test::ListFolder(Output()), std::vector<std::string>{"a021price.csv"});
}

// Two runs on one price file at once: the later replace waits for the
// earlier, and both finish.
TEST_F(HeldAndKilled, TwoRunsOnOnePriceFileBothFinish) {
    const std::string strReport = test::ReportOfItems(2000);
    const fs::path first = Report("a006-first.xml", strReport);
    const fs::path second = Report("a006-second.xml", strReport);
    for (int nRound = 0; nRound < 8; ++nRound) {
        SCOPED_TRACE("round " + std::to_string(nRound));
        test::WriteFileBytes(Output() / "a006price.txt", "older");
        test::ProcessRun firstRun, secondRun;
        std::thread other([&] { firstRun = Convert(first); });
        secondRun = Convert(second);
        other.join();
        EXPECT_EQ(firstRun.nExit, 0) << firstRun.strErr;
        EXPECT_EQ(secondRun.nExit, 0) << secondRun.strErr;
        EXPECT_EQ(test::ListFolder(Output()), std::vector<std::string>{"a006price.txt"});
    }
}

// TerminateProcess closes the handles; the system deletes the temporary
// file with the last one. A file is unmarked for a moment: between its
// making and its mark, and before it takes its place. Ended then, the
// converter leaves it, and the next run removes it.
TEST_F(HeldAndKilled, AConverterEndedAtAnyMomentLeavesNoTemporaryFile) {
    const fs::path report = Report("a006-large.xml", test::ReportOfItems(60000));
    const fs::path priceFile = Output() / "a006price.txt";
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Convert(report).nExit, 0);
    const auto duration = std::chrono::steady_clock::now() - start;
    const std::string strComplete = test::ReadFileBytes(priceFile);
    std::mt19937 random(20261218);
    int nEnded = 0;
    int nLeftForTheNextRun = 0;
    for (int nRound = 0; nRound < 8; ++nRound) {
        test::WriteFileBytes(priceFile, "older");
        const auto delay =
            std::chrono::duration_cast<std::chrono::milliseconds>(duration * (200 + random() % 900) / 1000);
        SCOPED_TRACE("ended after " + std::to_string(delay.count()) + " ms");
        StartedProgram converter(ConvertCommandLine(report));
        if (!converter.Ended(delay)) {
            converter.End();
            ++nEnded;
        }
        const std::vector<std::string> listing = SettledListing(Output(), {"a006price.txt"});
        const std::string strLeft = test::ReadFileBytes(priceFile);
        EXPECT_TRUE(strLeft == "older" || strLeft == strComplete) << strLeft.substr(0, 40);
        if (listing.size() == 2 && listing[1] == "a006price.txt") {
            ++nLeftForTheNextRun;
            EXPECT_EQ(Convert(report).nExit, 0);
        }
        EXPECT_EQ(test::ListFolder(Output()), std::vector<std::string>{"a006price.txt"});
    }
    EXPECT_GT(nEnded, 0);  // the moments fell inside the runs
    // Those moments are short: a file left at every end would mean no mark.
    EXPECT_LE(nLeftForTheNextRun, 2);
}

}  // namespace
}  // namespace tarvex
