#pragma once
// Dialog units: the layout measure of the two dialogs. One horizontal unit is
// a quarter of the dialog font's average character width, one vertical unit
// an eighth of its height, so the windows keep their proportions whatever
// font and screen they meet.

#include <QPoint>
#include <QRect>
#include <QSize>

#include "DialogGeometry.h"

class QFont;

namespace tarvex {

struct DialogBaseUnits {
    int nCx = 0;  // average character width in pixels
    int nCy = 0;  // character height in pixels
};

// The base units of a font: the width of the 52 Latin letters averaged and
// rounded, and the font's height (ascent plus descent).
DialogBaseUnits DialogBaseUnitsOf(const QFont& font);

// n * nNumerator / nDenominator, rounded half away from zero.
int MulDiv(int n, int nNumerator, int nDenominator);

// Maps a rectangle in dialog units to pixels. Its left and right edges are
// mapped separately, so neighbouring controls never overlap by rounding.
QRect MapDialogRect(const QRect& rectDialogUnits, const DialogBaseUnits& units);

// A one-line text box, widened to the right when its text is wider than the
// box (a font wider than the layout was made for), but never past the client
// area's right edge.
QRect FitTextWidth(const QRect& rectBox, int nTextWidth, int nClientWidth);

// The client size of a dialog capped to the room a screen leaves for it.
// Where a side is capped its contents scroll, and that scroll bar widens the
// other side by nScrollBar pixels as far as the room allows.
QSize CapToRoom(const QSize& sizeClient, const QSize& sizeRoom, int nScrollBar);

// The shared geometry in Qt's types and back.
inline QRect ToQRect(const gui::Rect& rect) { return {rect.nX, rect.nY, rect.nWidth, rect.nHeight}; }
inline QPoint ToQPoint(const gui::Point& point) { return {point.nX, point.nY}; }
inline gui::Size FromQSize(const QSize& size) { return {size.width(), size.height()}; }
inline gui::Rect FromQRect(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }

// A template's rectangle mapped to pixels.
inline QRect MapDialogRect(const gui::Rect& rectDialogUnits, const DialogBaseUnits& units) {
    return MapDialogRect(ToQRect(rectDialogUnits), units);
}

}  // namespace tarvex
