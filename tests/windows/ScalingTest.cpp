// Tarvex.exe at the screen scales users run it at: 100, 150 and 200 % (96,
// 144 and 192 DPI). Its dialogs are laid out at the screen's DPI: every
// control inside its window, every window inside the work area, the
// calendar's month whole. (Whether Windows lays them out or stretches them
// rests on the manifest; see ProgramResources.)

#include "GuiDriver.h"
#include "OneItemReport.h"
#include "ShellDesktopFolder.h"
#include "TestSupport.h"
#include "forms/PriceRowErrors.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using test::GuiDriver;

constexpr int kErrorRowsList = 1102, kErrorRowsCopy = 1103;

constexpr wchar_t kDesktopKey[] = L"Control Panel\\Desktop";

// The scale programs started from now on run at (wine reads LogPixels as a
// process starts); the one before is put back.
class ScreenDpi {
public:
    explicit ScreenDpi(DWORD nDpi) {
        DWORD nPrevious = 0, nSize = sizeof nPrevious;
        if (RegGetValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &nPrevious, &nSize) ==
            ERROR_SUCCESS)
            m_previous = nPrevious;
        Set(nDpi);
    }
    ~ScreenDpi() {
        if (m_previous)
            Set(*m_previous);
        else
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels");
    }
    ScreenDpi(const ScreenDpi&) = delete;
    ScreenDpi& operator=(const ScreenDpi&) = delete;

private:
    static void Set(DWORD nDpi) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kDesktopKey, L"LogPixels", REG_DWORD, &nDpi, sizeof nDpi);
    }
    std::optional<DWORD> m_previous;
};

RECT WindowRect(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    return rect;
}

// The client area in screen coordinates.
RECT ClientRect(HWND hWnd) {
    RECT rect{};
    GetClientRect(hWnd, &rect);
    MapWindowPoints(hWnd, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string Text(const RECT& rect) {
    return "(" + std::to_string(rect.left) + ", " + std::to_string(rect.top) + ") - (" + std::to_string(rect.right) +
           ", " + std::to_string(rect.bottom) + ")";
}

RECT WorkAreaOf(HWND hWnd) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

// The window lies in its monitor's work area and each of its child windows
// in its client area.
void ExpectWholeOnScreen(HWND hWindow, const char* pszWhich) {
    SCOPED_TRACE(pszWhich);
    EXPECT_TRUE(Inside(WindowRect(hWindow), WorkAreaOf(hWindow)))
        << Text(WindowRect(hWindow)) << " outside " << Text(WorkAreaOf(hWindow));
    const RECT client = ClientRect(hWindow);
    for (HWND hChild = GetWindow(hWindow, GW_CHILD); hChild; hChild = GetWindow(hChild, GW_HWNDNEXT))
        EXPECT_TRUE(Inside(WindowRect(hChild), client))
            << "control " << GetDlgCtrlID(hChild) << " at " << Text(WindowRect(hChild)) << " outside " << Text(client);
}

LONG Width(const RECT& rect) { return rect.right - rect.left; }

class Scaling : public testing::Test {
protected:
    void SetUp() override {
        // Real pixels, whatever scale this process started at.
        SetThreadDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
        test::WriteFileBytes(m_report, test::OneItemReport());
    }
    test::TempDir m_dir;
    const fs::path m_report = m_dir.Path() / "dm01-week.xml";
};

TEST_F(Scaling, DialogsAreLaidOutAtTheMonitorsDpiAndShownWhole) {
    LONG nMainWidthAt96 = 0, nDateWidthAt96 = 0;
    for (const UINT nDpi : {96u, 144u, 192u}) {
        SCOPED_TRACE("at " + std::to_string(nDpi) + " DPI");
        const ScreenDpi screen(nDpi);
        // The date dialog opens over the main window once the report checks out.
        GuiDriver driver(fs::absolute(TARVEX_EXE), {m_report.wstring()});
        const HWND hMain = driver.FindDialog(L"Tarvex");
        const HWND hDate = driver.FindDialog(L"Halvorn's Effective Price");
        ASSERT_NE(hMain, nullptr);
        ASSERT_NE(hDate, nullptr);

        ExpectWholeOnScreen(hMain, "main window");
        ExpectWholeOnScreen(hDate, "date dialog");
        const HWND hCalendar = GetDlgItem(hDate, 1001);
        const SIZE needed = driver.CalendarMinimumSize(hCalendar);
        RECT calendar{};
        GetClientRect(hCalendar, &calendar);
        EXPECT_GT(needed.cx, 0);
        EXPECT_LE(needed.cx, calendar.right) << "the month is cut at the right";
        EXPECT_LE(needed.cy, calendar.bottom) << "the month is cut at the bottom";

        // Laid out larger in proportion (fonts do not grow quite linearly).
        const LONG nMainWidth = Width(ClientRect(hMain)), nDateWidth = Width(ClientRect(hDate));
        if (nDpi == 96) {
            nMainWidthAt96 = nMainWidth;
            nDateWidthAt96 = nDateWidth;
        }
        const LONG nScale = static_cast<LONG>(nDpi);
        EXPECT_NEAR(nMainWidth, nMainWidthAt96 * nScale / 96, nMainWidthAt96 * nScale / 96 / 8) << nMainWidthAt96;
        EXPECT_NEAR(nDateWidth, nDateWidthAt96 * nScale / 96, nDateWidthAt96 * nScale / 96 / 8) << nDateWidthAt96;

        GuiDriver::Click(hDate, IDCANCEL);
        const HWND hBox = driver.FindMessageBox();
        ASSERT_NE(hBox, nullptr);
        ExpectWholeOnScreen(hBox, "message box");
        GuiDriver::Click(hBox, IDOK);
        EXPECT_TRUE(GuiDriver::WaitUntilClosed(hBox));
        GuiDriver::PressKey(hMain, VK_ESCAPE);
        EXPECT_EQ(driver.WaitForExit(), 0);
    }
}

// The text that was put on the clipboard; empty when there is none.
std::wstring ClipboardText() {
    std::wstring strText;
    if (!OpenClipboard(nullptr)) return strText;
    if (const HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* pszText = static_cast<const wchar_t*>(GlobalLock(hData))) strText = pszText;
        GlobalUnlock(hData);
    }
    CloseClipboard();
    return strText;
}

// The clipboard emptied, once no other program holds it open.
void EmptyTheClipboard() {
    for (int nTry = 0; nTry < 250 && !OpenClipboard(nullptr); ++nTry) Sleep(20);
    EmptyClipboard();
    CloseClipboard();
}

std::wstring Wide(const std::string& strUtf8) { return fs::u8path(strUtf8).wstring(); }

// 1500 error rows: a message box would grow far past the screen with them.
// The dialog stays inside the work area with its buttons, lists the rows the
// run kept (as many as the Qt program's box) and the count of the rest, and
// scrolls to each of them; Copy puts them on the clipboard, OK is the
// default, Esc closes it.
TEST_F(Scaling, ErrorRowsFitTheWorkAreaAndEveryRowIsReached) {
    constexpr int kRows = 1500;
    std::string strObjects;
    std::vector<std::wstring> expected;
    for (int i = 1; i <= kRows; ++i) {
        const std::string strItem = std::to_string(100000 + i);
        strObjects += test::ReportObject("num11", "12,50") + test::ReportObject("cusprdnum1", strItem);
        if (i <= static_cast<int>(kErrorRowsInABox))
            expected.push_back(
                Wide("row " + std::to_string(i) + " (item " + strItem + "): the amount \"12,50\" is not a number"));
    }
    expected.push_back(Wide("... and " + std::to_string(kRows - kErrorRowsInABox) + " more error rows."));
    const fs::path report = m_dir.Path() / "a006-week.xml";
    test::WriteFileBytes(report, test::ReportWithObjects(strObjects));

    for (const UINT nDpi : {96u, 192u}) {
        SCOPED_TRACE("at " + std::to_string(nDpi) + " DPI");
        const ScreenDpi screen(nDpi);
        const fs::path desktopFolder = m_dir.Path() / ("Desktop-" + std::to_string(nDpi));
        fs::create_directories(desktopFolder);
        const test::ShellDesktopFolder desktop(desktopFolder);
        GuiDriver driver(fs::absolute(TARVEX_EXE), {report.wstring()});
        const HWND hBox = driver.FindMessageBox();
        ASSERT_NE(hBox, nullptr);
        ExpectWholeOnScreen(hBox, "error rows");
        EXPECT_EQ(fs::path(GuiDriver::MessageText(hBox)).u8string(), test::ErrorRowsMessage(kRows));

        const HWND hList = GetDlgItem(hBox, kErrorRowsList);
        const int nLines = static_cast<int>(SendMessageW(hList, LB_GETCOUNT, 0, 0));
        ASSERT_EQ(nLines, static_cast<int>(expected.size()));
        for (int i = 0; i < nLines; ++i)
            ASSERT_EQ(driver.ListBoxLine(hList, i), expected[static_cast<std::size_t>(i)]) << "line " << i;
        // Scrolled to its end, the list shows the last line whole.
        RECT list{};
        GetClientRect(hList, &list);
        const int nLineHeight = static_cast<int>(SendMessageW(hList, LB_GETITEMHEIGHT, 0, 0));
        const int nShown = static_cast<int>(list.bottom) / std::max(nLineHeight, 1);
        EXPECT_GE(nShown, 5) << "rows shown at once";
        SendMessageW(hList, LB_SETTOPINDEX, static_cast<WPARAM>(nLines - 1), 0);
        const int nTop = static_cast<int>(SendMessageW(hList, LB_GETTOPINDEX, 0, 0));
        EXPECT_GT(nTop, 0);
        EXPECT_GE(nTop + nShown, nLines) << "the last row is out of reach";
        // Sideways as far as the widest row reaches.
        const LRESULT nExtent = SendMessageW(hList, LB_GETHORIZONTALEXTENT, 0, 0);
        EXPECT_GT(nExtent, 0);
        if (nExtent > list.right) {
            EXPECT_TRUE(GetWindowLongW(hList, GWL_STYLE) & WS_HSCROLL);
        }

        const LRESULT nDefault = SendMessageW(hBox, DM_GETDEFID, 0, 0);
        EXPECT_EQ(HIWORD(nDefault), DC_HASDEFID);
        EXPECT_EQ(LOWORD(nDefault), IDOK);

        std::wstring strExpected = Wide(test::ErrorRowsMessage(kRows));
        for (std::size_t nAt = 0; (nAt = strExpected.find(L'\n', nAt)) != std::wstring::npos; nAt += 2)
            strExpected.insert(nAt, 1, L'\r');
        strExpected += L"\r\n\r\n";
        for (const std::wstring& strLine : expected) strExpected += strLine + L"\r\n";
        EmptyTheClipboard();
        GuiDriver::Click(hBox, kErrorRowsCopy);
        std::wstring strCopied;
        for (int nTry = 0; nTry < 250 && strCopied != strExpected; ++nTry, Sleep(20)) strCopied = ClipboardText();
        EXPECT_TRUE(strCopied == strExpected) << fs::path(strCopied.substr(0, 200)).u8string();

        GuiDriver::PressKey(hBox, VK_ESCAPE);
        EXPECT_TRUE(GuiDriver::WaitUntilClosed(hBox));
        EXPECT_EQ(driver.WaitForExit(), 0);
    }
}

}  // namespace
}  // namespace tarvex
