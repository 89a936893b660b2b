/*
 * Turns dialog-unit layouts into pixels for both dialogs. A font's base units scale each rectangle
 * edge by edge, and the label boxes are then widened to fit their text. The date dialog also caps
 * its client size to the screen.
 */
#include "DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace tarvex {

DialogBaseUnits DialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int nWidth =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // nWidth / 26 is twice the average letter width, so adding one before halving rounds: 390
    // gives 15, then 8.
    return {(nWidth / 26 + 1) / 2, metrics.height()};
}

int MulDiv(int n, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    const std::int64_t nProduct = static_cast<std::int64_t>(n) * nNumerator;
    const std::int64_t nHalf = std::llabs(nDenominator) / 2;
    const bool bNegative = (nProduct < 0) != (nDenominator < 0);
    // Rounding the magnitude and restoring the sign afterwards sends halves away from zero: -7 * 1
    // / 2 gives (7 + 1) / 2 = 4, so -4.
    const std::int64_t nMagnitude = (std::llabs(nProduct) + nHalf) / std::llabs(nDenominator);
    return static_cast<int>(bNegative ? -nMagnitude : nMagnitude);
}

QRect MapDialogRect(const QRect& rectDialogUnits, const DialogBaseUnits& units) {
    const int nLeft = MulDiv(rectDialogUnits.x(), units.nCx, 4);
    const int nTop = MulDiv(rectDialogUnits.y(), units.nCy, 8);
    // With nCx 7, x 165 and width 50 give edges 289 and 376, so 87 pixels; scaling the width alone
    // would give 88.
    const int nRight = MulDiv(rectDialogUnits.x() + rectDialogUnits.width(), units.nCx, 4);
    const int nBottom = MulDiv(rectDialogUnits.y() + rectDialogUnits.height(), units.nCy, 8);
    return QRect(QPoint(nLeft, nTop), QSize(nRight - nLeft, nBottom - nTop));
}

QRect FitTextWidth(const QRect& rectBox, int nTextWidth, int nClientWidth) {
    QRect rect = rectBox;
    // The room is at least the box's own width, so a narrow client area never shrinks the box.
    const int nRoom = std::max(nClientWidth - rect.x(), rect.width());
    if (nTextWidth > rect.width()) rect.setWidth(std::min(nTextWidth, nRoom));
    return rect;
}

QSize CapToRoom(const QSize& sizeClient, const QSize& sizeRoom, int nScrollBar) {
    // Each scroll bar narrows the other side's view, so decide them in turn.
    bool bVertical = sizeClient.height() > sizeRoom.height();
    const bool bHorizontal = sizeClient.width() > sizeRoom.width() - (bVertical ? nScrollBar : 0);
    // A client of 410x290 in a room of 400x300 with 15-pixel bars needs the horizontal bar, which
    // leaves 285 rows and so forces the vertical one too.
    if (bHorizontal) bVertical = sizeClient.height() > sizeRoom.height() - nScrollBar;
    return {std::min(sizeClient.width() + (bVertical ? nScrollBar : 0), sizeRoom.width()),
            std::min(sizeClient.height() + (bHorizontal ? nScrollBar : 0), sizeRoom.height())};
}

}  // namespace tarvex
