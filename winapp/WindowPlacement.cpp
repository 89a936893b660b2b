/*
 * Reads window and monitor rectangles, has the gui functions work out an origin and moves the
 * window there without changing its size, stacking order or activation.
 */
#include "WindowPlacement.h"

namespace tarvex::win {
namespace {

gui::Size SizeOf(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

void MoveTo(HWND hWnd, gui::Point origin) {
    SetWindowPos(hWnd, nullptr, origin.nX, origin.nY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Edges become origin and size: left 100, top 50, right 500, bottom 350 gives 100, 50, 400, 300.
gui::Rect FromRect(const RECT& rect) { return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top}; }

gui::Size ClientSize(HWND hWnd) {
    RECT client{};
    GetClientRect(hWnd, &client);
    return {client.right - client.left, client.bottom - client.top};
}

void CentreInPrimaryWorkArea(HWND hWnd) {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    MoveTo(hWnd, gui::CentredOrigin(SizeOf(hWnd), FromRect(workArea)));
}

void CentreOverOwner(HWND hWnd, HWND hOwner) {
    MONITORINFO monitor{};
    // GetMonitorInfoW fails unless cbSize is set first.
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hOwner ? hOwner : hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    RECT over = monitor.rcWork;
    // A hidden or minimised owner gives no useful place on screen, so the work area stands in for
    // it.
    if (hOwner && IsWindowVisible(hOwner) && !IsIconic(hOwner)) GetWindowRect(hOwner, &over);
    const gui::Size size = SizeOf(hWnd);
    // Centred on its owner even where it is the larger of the two, but never
    // outside the work area.
    const gui::Rect workArea = FromRect(monitor.rcWork);
    MoveTo(hWnd, gui::MovedInside(gui::CentredOn(size, FromRect(over)), size, workArea));
}

}  // namespace tarvex::win
