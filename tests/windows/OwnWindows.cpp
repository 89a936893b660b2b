#include "OwnWindows.h"

#include <thread>

namespace tarvex::win {

std::wstring TextOf(HWND hWnd) {
    wchar_t szText[512] = {};
    GetWindowTextW(hWnd, szText, 512);
    return szText;
}

namespace {

struct WindowSearch {
    const std::function<bool(HWND)>* pMatches;
    HWND hFound = nullptr;
};

// EnumWindows' callback (a named function: on 32-bit Windows it is stdcall,
// which no lambda converts to).
BOOL CALLBACK VisitWindow(HWND hWnd, LPARAM lParam) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(lParam);
    DWORD nProcess = 0;
    GetWindowThreadProcessId(hWnd, &nProcess);
    wchar_t szClass[16] = {};
    GetClassNameW(hWnd, szClass, 16);
    if (nProcess != GetCurrentProcessId() || !IsWindowVisible(hWnd) || std::wstring(szClass) != L"#32770" ||
        !(*search.pMatches)(hWnd))
        return TRUE;
    search.hFound = hWnd;
    return FALSE;
}

}  // namespace

HWND WaitForWindow(const std::function<bool(HWND)>& matches) {
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    do {
        WindowSearch search{&matches};
        EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&search));
        if (search.hFound) return search.hFound;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return nullptr;
}

HWND WaitForMessageBox() {
    return WaitForWindow([](HWND hWnd) { return GetDlgItem(hWnd, kMessageBoxTextId) != nullptr; });
}

Box AnswerMessageBox() {
    const HWND hBox = WaitForMessageBox();
    if (!hBox) return Box{nullptr, L"(no message box)"};
    Box box{GetWindow(hBox, GW_OWNER), TextOf(GetDlgItem(hBox, kMessageBoxTextId))};
    PostMessageW(GetDlgItem(hBox, IDOK), BM_CLICK, 0, 0);
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (IsWindow(hBox) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return box;
}

}  // namespace tarvex::win
