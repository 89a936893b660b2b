#pragma once
// Where the dialogs of both desktop programs go, in plain numbers: each front
// end hands in its own window system's sizes and places the window itself.

namespace tarvex::gui {

struct Point {
    int nX = 0;
    int nY = 0;
};

struct Size {
    int nWidth = 0;
    int nHeight = 0;
};

struct Rect {
    int nX = 0;
    int nY = 0;
    int nWidth = 0;
    int nHeight = 0;
};

// The top-left corner moved back inside the area where the window would stick
// out; a window larger than the area keeps its top-left corner (and title
// bar) visible.
Point MovedInside(Point origin, Size window, Rect area);

// Top-left corner that centres a window of the given size on the rectangle,
// also where the window is the larger of the two (a dialog over a small owner).
Point CentredOn(Size window, Rect over);

// CentredOn the area, moved back inside it as MovedInside moves it.
Point CentredOrigin(Size window, Rect area);

// Where the icon sits in the client area of the minimised window:
// x = (width - cx + 1) / 2 and y = (height - cy + 1) / 2, both truncating
// toward zero, so a client area 2 pixels too small gives 0 rather than -1.
Point MinimisedIconOrigin(Size client, Size icon);

}  // namespace tarvex::gui
