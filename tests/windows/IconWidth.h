#pragma once
// The width of an icon as the system holds it, read from its mask bitmap:
// what a window or a shortcut really shows, whatever size was asked for.

#include <windows.h>

namespace tarvex::win {

inline int IconWidth(HICON hIcon) {
    ICONINFO info{};
    if (!hIcon || !GetIconInfo(hIcon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmMask, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return bitmap.bmWidth;
}

}  // namespace tarvex::win
