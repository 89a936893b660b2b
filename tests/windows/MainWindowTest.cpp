// The main window and the conversion's platform inside this process, built
// from the program's own resources: the icons it shows, the owner of its
// message boxes, the guard that keeps an exception from crossing the
// system's call into the dialog procedure, and where the date dialog goes. A
// second thread watches the windows the first one runs modally.

#include "IconWidth.h"
#include "MainDialog.h"
#include "OwnWindows.h"
#include "Win32Platform.h"
#include "WindowIcons.h"
#include "WindowPlacement.h"
#include "run/Messages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <thread>

// Fault injection: the next allocation of the armed thread fails, once.
namespace {
std::atomic<DWORD> g_nFailNextAllocationOnThread{0};
}

void* operator new(std::size_t nSize) {
    DWORD nArmed = GetCurrentThreadId();
    if (g_nFailNextAllocationOnThread.compare_exchange_strong(nArmed, 0)) throw std::bad_alloc();
    if (void* pMemory = std::malloc(nSize ? nSize : 1)) return pMemory;
    throw std::bad_alloc();
}
void operator delete(void* pMemory) noexcept { std::free(pMemory); }
void operator delete(void* pMemory, std::size_t) noexcept { std::free(pMemory); }

namespace tarvex::win {
namespace {

// Runs the main window on this thread while inspect, on another, is given
// its handle; the window is ended with Esc's command afterwards.
void WithMainWindow(const std::function<void(HWND)>& inspect) {
    std::thread watcher([&] {
        const HWND hMain = WaitForWindow(
            [](HWND hWnd) { return TextOf(hWnd) == L"Tarvex" && GetDlgItem(hWnd, kMessageBoxTextId) == nullptr; });
        EXPECT_NE(hMain, nullptr) << "no main window";
        if (!hMain) return;
        inspect(hMain);
        PostMessageW(hMain, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(RunMainDialog({}), IDCANCEL);
    watcher.join();
}

TEST(MainWindow, ShowsEachIconAtTheSizeOfItsUse) {
    WithMainWindow([](HWND hMain) {
        const UINT nDpi = WindowDpi(hMain);
        const auto icon = [&](WPARAM nWhich) {
            return reinterpret_cast<HICON>(SendMessageW(hMain, WM_GETICON, nWhich, 0));
        };
        EXPECT_EQ(IconWidth(icon(ICON_SMALL)), SystemMetricForDpi(SM_CXSMICON, nDpi));
        EXPECT_EQ(IconWidth(icon(ICON_BIG)), SystemMetricForDpi(SM_CXICON, nDpi));
        // Moved to a monitor at twice the scale, it loads them anew.
        SendMessageW(hMain, WM_DPICHANGED, MAKEWPARAM(2 * nDpi, 2 * nDpi), 0);
        EXPECT_EQ(IconWidth(icon(ICON_SMALL)), SystemMetricForDpi(SM_CXSMICON, 2 * nDpi));
        EXPECT_EQ(IconWidth(icon(ICON_BIG)), SystemMetricForDpi(SM_CXICON, 2 * nDpi));
    });
}

// What the system makes of the F1 key; WM_HELP itself carries a pointer,
// which no thread may post.
void PressF1(HWND hWindow) {
    constexpr UINT WM_KEYF1 = 0x004D;  // not in the SDK headers
    PostMessageW(hWindow, WM_KEYF1, 0, 0);
}

TEST(MainWindow, AnExceptionInAHandlerIsShownAndTheWindowStays) {
    const DWORD nGuiThread = GetCurrentThreadId();
    WithMainWindow([&](HWND hMain) {
        // F1 (its help box) on the window's thread, whose first allocation fails.
        g_nFailNextAllocationOnThread = nGuiThread;
        PressF1(hMain);
        const Box box = AnswerMessageBox();
        EXPECT_EQ(box.hOwner, hMain);
        const std::wstring strExpected = L"The conversion failed and wrote nothing: ";
        EXPECT_EQ(box.strText.substr(0, strExpected.size()), strExpected);
        g_nFailNextAllocationOnThread = 0;
        // The window still answers: F1 once more gives the help itself.
        PressF1(hMain);
        EXPECT_NE(AnswerMessageBox().strText.find(L"a006price.txt"), std::wstring::npos);
    });
}

// A window of this thread, shown or not.
HWND MakeWindow(const wchar_t* pszTitle, bool bVisible) {
    return CreateWindowExW(0, L"STATIC", pszTitle, WS_POPUP | WS_CAPTION | (bVisible ? WS_VISIBLE : 0), 10, 10, 200,
                           100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(Win32Platform, MessagesAreOwnedByTheActiveWindowElseTheMainOne) {
    const HWND hMain = MakeWindow(L"main", false);
    const HWND hOther = MakeWindow(L"other", true);
    ASSERT_NE(hMain, nullptr);
    ASSERT_NE(hOther, nullptr);
    Win32Platform platform(hMain);
    const Message message = MakeMessage(messages::kOnlyOneFile);

    // Another window of the program is active: the box goes over it.
    SetForegroundWindow(hOther);
    SetActiveWindow(hOther);
    ASSERT_EQ(GetActiveWindow(), hOther);
    Box box;
    std::thread answer([&] { box = AnswerMessageBox(); });
    platform.ShowMessage(message);
    answer.join();
    EXPECT_EQ(box.hOwner, hOther);
    EXPECT_EQ(box.strText, L"Only Drag 1 file, please.");

    // None is: the main window owns it, rather than no window at all.
    DestroyWindow(hOther);
    ASSERT_EQ(GetActiveWindow(), nullptr);
    std::thread answerAgain([&] { box = AnswerMessageBox(); });
    platform.ShowMessage(message);
    answerAgain.join();
    EXPECT_EQ(box.hOwner, hMain);
    DestroyWindow(hMain);
}

TEST(WindowPlacement, TheDateDialogIsCentredOnItsOwnerEvenWhenLarger) {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const LONG nCentreX = (work.left + work.right) / 2, nCentreY = (work.top + work.bottom) / 2;
    const HWND hOwner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, nCentreX - 100, nCentreY - 50,
                                        200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const struct { int cx, cy; } kSizes[] = {{100, 60}, {300, 240}};  // smaller and larger than the owner
    for (const auto& size : kSizes) {
        const HWND hDialog = CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP, 0, 0, size.cx, size.cy, hOwner, nullptr,
                                             GetModuleHandleW(nullptr), nullptr);
        CentreOverOwner(hDialog, hOwner);
        RECT placed{};
        GetWindowRect(hDialog, &placed);
        EXPECT_EQ(placed.left, nCentreX - size.cx / 2) << size.cx;
        EXPECT_EQ(placed.top, nCentreY - size.cy / 2) << size.cy;
        DestroyWindow(hDialog);
    }
    DestroyWindow(hOwner);
}

}  // namespace
}  // namespace tarvex::win
