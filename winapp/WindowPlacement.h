#pragma once
// Where the dialogs go: a template at 0, 0 is centred by the program, the
// main window in the primary monitor's work area, the date dialog over its
// owner within that monitor's work area. The arithmetic is the shared one
// (DialogGeometry.h); these convert to and from Win32's types.

#include "DialogGeometry.h"

#include <windows.h>

namespace tarvex::win {

gui::Rect FromRect(const RECT& rect);
gui::Size ClientSize(HWND hWnd);

void CentreInPrimaryWorkArea(HWND hWnd);
void CentreOverOwner(HWND hWnd, HWND hOwner);

}  // namespace tarvex::win
