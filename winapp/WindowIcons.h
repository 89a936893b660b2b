#pragma once
// A window's large and small icons at the sizes of one DPI, and the DPI of a
// window. Per-monitor aware, the program loads its icons anew when a window
// moves to a monitor of another scale.

#include <windows.h>

namespace tarvex::win {

// Owns the two icons it loads; destroys them when it goes.
class WindowIcons {
public:
    WindowIcons() = default;
    // Icon group nIconId of hModule at the large (SM_CXICON) and small
    // (SM_CXSMICON) icon sizes for nDpi; a handle is null when the group
    // cannot be loaded.
    WindowIcons(HMODULE hModule, WORD nIconId, UINT nDpi);
    ~WindowIcons();
    WindowIcons(WindowIcons&& other) noexcept;
    WindowIcons& operator=(WindowIcons&& other) noexcept;
    WindowIcons(const WindowIcons&) = delete;
    WindowIcons& operator=(const WindowIcons&) = delete;

    HICON Large() const { return m_hLarge; }
    HICON Small() const { return m_hSmall; }

private:
    void Destroy();

    HICON m_hLarge = nullptr;
    HICON m_hSmall = nullptr;
};

// The DPI the window is drawn at: its monitor's on systems that scale per
// monitor, else the system's.
UINT WindowDpi(HWND hWnd);

// GetSystemMetrics for a DPI; on systems without per-monitor scaling, the
// system's own value.
int SystemMetricForDpi(int nIndex, UINT nDpi);

}  // namespace tarvex::win
