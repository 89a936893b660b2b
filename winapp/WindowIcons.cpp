/*
 * Loads a pair of icons at the sizes that fit one DPI and finds the DPI of a window. Both rely on
 * user32 functions looked up at run time, with system-wide calls as the fallback. Moving a pair
 * hands its handles over and leaves the source null, so no icon is destroyed twice.
 */
#include "WindowIcons.h"

#include <utility>

namespace tarvex::win {
namespace {

// Windows 10 1607 and later; looked up so that older systems still start.
template <typename Function>
Function User32Function(const char* pszName) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), pszName)));
}

// Loaded without LR_SHARED, so the caller owns the icon and must free it with DestroyIcon.
HICON LoadIconOfSize(HMODULE hModule, WORD nIconId, int nSize) {
    return static_cast<HICON>(
        LoadImageW(hModule, MAKEINTRESOURCEW(nIconId), IMAGE_ICON, nSize, nSize, LR_DEFAULTCOLOR));
}

}  // namespace

WindowIcons::WindowIcons(HMODULE hModule, WORD nIconId, UINT nDpi)
    : m_hLarge(LoadIconOfSize(hModule, nIconId, SystemMetricForDpi(SM_CXICON, nDpi))),
      m_hSmall(LoadIconOfSize(hModule, nIconId, SystemMetricForDpi(SM_CXSMICON, nDpi))) {}

WindowIcons::~WindowIcons() { Destroy(); }

WindowIcons::WindowIcons(WindowIcons&& other) noexcept
    : m_hLarge(std::exchange(other.m_hLarge, nullptr)), m_hSmall(std::exchange(other.m_hSmall, nullptr)) {}

WindowIcons& WindowIcons::operator=(WindowIcons&& other) noexcept {
    if (this != &other) {
        // The old icons go first, as their handles are overwritten next; the self-check keeps this
        // from destroying the very icons being moved.
        Destroy();
        m_hLarge = std::exchange(other.m_hLarge, nullptr);
        m_hSmall = std::exchange(other.m_hSmall, nullptr);
    }
    return *this;
}

void WindowIcons::Destroy() {
    if (m_hLarge) DestroyIcon(m_hLarge);
    if (m_hSmall) DestroyIcon(m_hSmall);
    m_hLarge = m_hSmall = nullptr;
}

UINT WindowDpi(HWND hWnd) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto pGetDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (pGetDpiForWindow) {
        // A result of 0 means an invalid window and falls through to the screen's DPI.
        if (const UINT nDpi = pGetDpiForWindow(hWnd)) return nDpi;
    }
    const HDC hScreen = GetDC(nullptr);
    const int nDpi = GetDeviceCaps(hScreen, LOGPIXELSX);
    ReleaseDC(nullptr, hScreen);
    return nDpi > 0 ? static_cast<UINT>(nDpi) : USER_DEFAULT_SCREEN_DPI;
}

int SystemMetricForDpi(int nIndex, UINT nDpi) {
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    static const auto pGetSystemMetricsForDpi =
        User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    // Where the lookup found nothing, nDpi has no effect on the result.
    return pGetSystemMetricsForDpi ? pGetSystemMetricsForDpi(nIndex, nDpi) : GetSystemMetrics(nIndex);
}

}  // namespace tarvex::win
