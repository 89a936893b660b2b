// Tarvex.exe at the screen scales users run it at: 100, 150 and 200 % (96,
// 144 and 192 DPI). Its dialogs are laid out at the screen's DPI: every
// control inside its window, every window inside the work area, the
// calendar's month whole. (Whether Windows lays them out or stretches them
// rests on the manifest; see ProgramResources.)

#include "GuiDriver.h"
#include "OneItemReport.h"
#include "TestSupport.h"

#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using test::GuiDriver;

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

}  // namespace
}  // namespace tarvex
