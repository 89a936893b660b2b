// A long run in the main window inside this process, its report read slowly
// through the core's seam: past five seconds the window still answers the
// system and is not taken for hung, it shows the busy cursor and then its
// progress, refuses a second drop, and Cancel or Esc stop the run with the
// older price file as it was and the window open for the next drop, which
// runs as any other.

#include "DialogTemplates.h"
#include "MainDialog.h"
#include "OneItemReport.h"
#include "OwnWindows.h"
#include "ShellDesktopFolder.h"
#include "SlowReportSource.h"
#include "TestSupport.h"

#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tarvex::win {
namespace {

// A long run: its report of 300 items read in about nSeconds, dropped once
// the window is up, into a desktop that holds an older price file.
class LongRun : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_desktop);
        m_shellDesktop = std::make_unique<test::ShellDesktopFolder>(m_desktop);
    }
    std::filesystem::path SlowReport(const char* pszName, const char* pszPriceFile, int nSeconds) {
        const std::string strReport = test::ReportOfItems(300);
        test::WriteFileBytes(m_dir.Path() / pszName, strReport);
        test::WriteFileBytes(m_desktop / pszPriceFile, kOlder);
        m_seams = test::SlowReports(strReport.size() / 300 + 1, std::chrono::milliseconds(nSeconds * 1000 / 300));
        return m_dir.Path() / pszName;
    }

    static constexpr const char* kOlder = "last week's prices\r\n";
    test::TempDir m_dir;
    const std::filesystem::path m_desktop = m_dir.Path() / "Desktop";
    std::unique_ptr<test::ShellDesktopFolder> m_shellDesktop;
    ConversionSeams m_seams;
};

const std::wstring kCancelled = L"The conversion was cancelled. No price file was created or changed.";

HWND WaitForMainWindow() {
    return WaitForWindow(
        [](HWND hWnd) { return TextOf(hWnd) == L"Tarvex" && GetDlgItem(hWnd, kMessageBoxTextId) == nullptr; });
}

// Whether the window's thread answers a message within a second.
bool Answers(HWND hWnd) {
    DWORD_PTR nResult = 0;
    return SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &nResult) != 0;
}

bool Shown(HWND hMain, int nId) {
    const HWND hControl = GetDlgItem(hMain, nId);
    return hControl && IsWindowVisible(hControl);
}

// Whether the shell may drop files on the window (DragAcceptFiles).
bool AcceptsShellDrops(HWND hMain) { return (GetWindowLongPtrW(hMain, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

// The cursor the window sets for the pointer over it, as the system asks it.
HCURSOR CursorOver(HWND hMain) {
    DWORD_PTR nResult = 0;
    SendMessageTimeoutW(hMain, WM_SETCURSOR, reinterpret_cast<WPARAM>(hMain), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE),
                        SMTO_ABORTIFHUNG, 1000, &nResult);
    CURSORINFO cursor{};
    cursor.cbSize = sizeof cursor;
    GetCursorInfo(&cursor);
    return cursor.hCursor;
}

// A drop as the shell makes it, in this process.
HDROP MakeDrop(const std::filesystem::path& file) {
    const std::wstring strNames = file.wstring() + L'\0' + L'\0';
    const HGLOBAL hDrop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + strNames.size() * 2);
    auto* pHeader = static_cast<DROPFILES*>(GlobalLock(hDrop));
    pHeader->pFiles = sizeof(DROPFILES);
    pHeader->fWide = TRUE;
    memcpy(pHeader + 1, strNames.data(), strNames.size() * 2);
    GlobalUnlock(hDrop);
    return static_cast<HDROP>(hDrop);
}

TEST_F(LongRun, TheWindowAnswersShowsItsProgressAndStopsOnCancel) {
    const std::filesystem::path report = SlowReport("a006-slow.xml", "a006price.txt", 12);
    const std::filesystem::path other = m_dir.Path() / "a005-other.xml";
    test::WriteFileBytes(other, test::OneItemReport());
    const HCURSOR hBusy = LoadCursorW(nullptr, IDC_APPSTARTING);
    std::thread watcher([&] {
        const HWND hMain = WaitForMainWindow();
        ASSERT_NE(hMain, nullptr) << "no main window";
        PostMessageW(hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(report)), 0);
        const auto start = std::chrono::steady_clock::now();
        const auto since = [&] { return std::chrono::steady_clock::now() - start; };
        EXPECT_NE(CursorOver(hMain), hBusy);  // not at once
        EXPECT_FALSE(Shown(hMain, IDC_RUN_PROGRESS));
        // Past five seconds, when the system would take a window that never
        // looked at its messages for hung, it answers all along.
        int nUnanswered = 0;
        bool bBusySeen = false;
        while (since() < std::chrono::milliseconds(5600)) {
            if (!Answers(hMain)) ++nUnanswered;
            if (since() > std::chrono::milliseconds(700) && CursorOver(hMain) == hBusy) bBusySeen = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(nUnanswered, 0);
        EXPECT_TRUE(IsWindowEnabled(hMain));  // no box of the run's end over it: the run still goes on
        EXPECT_FALSE(IsHungAppWindow(hMain));
        EXPECT_TRUE(bBusySeen);
        EXPECT_TRUE(Shown(hMain, IDC_RUN_PROGRESS));
        EXPECT_TRUE(Shown(hMain, IDC_CANCEL_RUN));
        DWORD_PTR nPart = 0;
        SendMessageTimeoutW(GetDlgItem(hMain, IDC_RUN_PROGRESS), PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 1000, &nPart);
        EXPECT_GT(nPart, 200u);  // of 1000, about half by now
        EXPECT_LT(nPart, 800u);
        EXPECT_FALSE(AcceptsShellDrops(hMain));  // the shell shows a drag over it as refused

        // A second drop is refused without a word, Enter is not taken; Cancel stops the run.
        PostMessageW(hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(other)), 0);
        PostMessageW(hMain, WM_COMMAND, IDOK, 0);
        PostMessageW(GetDlgItem(hMain, IDC_CANCEL_RUN), BM_CLICK, 0, 0);
        const Box box = AnswerMessageBox();
        EXPECT_EQ(box.strText, kCancelled);
        EXPECT_EQ(box.hOwner, hMain);
        EXPECT_LT(since(), std::chrono::seconds(9));  // stopped, not read to the end

        // The window stays, as it was, for the next drop.
        EXPECT_TRUE(IsWindowVisible(hMain));
        EXPECT_FALSE(Shown(hMain, IDC_RUN_PROGRESS));
        EXPECT_FALSE(Shown(hMain, IDC_CANCEL_RUN));
        EXPECT_NE(CursorOver(hMain), hBusy);
        EXPECT_TRUE(AcceptsShellDrops(hMain));
        EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"a006price.txt"});
        EXPECT_EQ(test::ReadFileBytes(m_desktop / "a006price.txt"), kOlder);

        // The next drop runs as any other, and its end ends the window.
        PostMessageW(hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(other)), 0);
        EXPECT_EQ(AnswerMessageBox().strText, L"Export Complete.\nEntries written to price file: 1.");
        // A window that failed to end must not hold the test.
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (IsWindow(hMain) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (IsWindow(hMain)) PostMessageW(hMain, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunMainDialog({}, m_seams), IDOK);
    watcher.join();
    EXPECT_EQ(test::ListFolder(m_desktop), (std::vector<std::string>{"a005price.csv", "a006price.txt"}));
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "a006price.txt"), kOlder);
}

TEST_F(LongRun, EscStopsAnXmlKindBeforeItAsksTheDate) {
    const std::filesystem::path report = SlowReport("dm01-slow.xml", "dm01price.xml", 10);
    std::thread watcher([&] {
        const HWND hMain = WaitForMainWindow();
        ASSERT_NE(hMain, nullptr) << "no main window";
        PostMessageW(hMain, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(report)), 0);
        const auto deadline = std::chrono::steady_clock::now() + kTimeout;
        while (!Shown(hMain, IDC_RUN_PROGRESS) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Shown(hMain, IDC_RUN_PROGRESS));
        PostMessageW(hMain, WM_KEYDOWN, VK_ESCAPE, 1);
        const Box box = AnswerMessageBox();
        EXPECT_EQ(box.strText, kCancelled);
        EXPECT_TRUE(IsWindowVisible(hMain));  // Esc stopped the run, not the window
        PostMessageW(hMain, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunMainDialog({}, m_seams), IDCANCEL);
    watcher.join();
    EXPECT_EQ(test::ListFolder(m_desktop), std::vector<std::string>{"dm01price.xml"});
    EXPECT_EQ(test::ReadFileBytes(m_desktop / "dm01price.xml"), kOlder);
}

}  // namespace
}  // namespace tarvex::win
