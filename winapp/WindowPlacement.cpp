#include "WindowPlacement.h"

#include <algorithm>

namespace tarvex::win {
namespace {

SIZE SizeOf(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

void MoveTo(HWND hWnd, POINT origin) {
    SetWindowPos(hWnd, nullptr, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

POINT CentredOrigin(SIZE size, const RECT& area) {
    const LONG nX = area.left + (area.right - area.left - size.cx) / 2;
    const LONG nY = area.top + (area.bottom - area.top - size.cy) / 2;
    // A window larger than the area keeps its top-left corner inside.
    return POINT{std::max(area.left, std::min(nX, area.right - size.cx)),
                 std::max(area.top, std::min(nY, area.bottom - size.cy))};
}

void CentreInPrimaryWorkArea(HWND hWnd) {
    RECT workArea{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    MoveTo(hWnd, CentredOrigin(SizeOf(hWnd), workArea));
}

void CentreOverOwner(HWND hWnd, HWND hOwner) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(hOwner ? hOwner : hWnd, MONITOR_DEFAULTTONEAREST), &monitor);
    const SIZE size = SizeOf(hWnd);
    if (!hOwner || !IsWindowVisible(hOwner) || IsIconic(hOwner)) {
        MoveTo(hWnd, CentredOrigin(size, monitor.rcWork));
        return;
    }
    // Centred on its owner even where it is the larger of the two, but never
    // outside the work area.
    RECT over{};
    GetWindowRect(hOwner, &over);
    POINT origin{over.left + (over.right - over.left - size.cx) / 2, over.top + (over.bottom - over.top - size.cy) / 2};
    origin.x = std::max(monitor.rcWork.left, std::min(origin.x, monitor.rcWork.right - size.cx));
    origin.y = std::max(monitor.rcWork.top, std::min(origin.y, monitor.rcWork.bottom - size.cy));
    MoveTo(hWnd, origin);
}

POINT MinimisedIconOrigin(const RECT& client, int nIconWidth, int nIconHeight) {
    const int nWidth = client.right - client.left;
    const int nHeight = client.bottom - client.top;
    return POINT{(nWidth - nIconWidth + 1) / 2, (nHeight - nIconHeight + 1) / 2};
}

}  // namespace tarvex::win
