#pragma once
// Where the dialogs go: a template at 0, 0 is centred by the program, the
// main window in the primary monitor's work area, the date dialog over its
// owner within that monitor's work area.

#include <windows.h>

namespace tarvex::win {

// The top-left corner that centres a window of the given size in area,
// kept inside it.
POINT CentredOrigin(SIZE size, const RECT& area);

void CentreInPrimaryWorkArea(HWND hWnd);
void CentreOverOwner(HWND hWnd, HWND hOwner);

// Where the minimised window's icon goes: (client - icon + 1) / 2, truncated
// toward zero, for each axis.
POINT MinimisedIconOrigin(const RECT& client, int nIconWidth, int nIconHeight);

}  // namespace tarvex::win
