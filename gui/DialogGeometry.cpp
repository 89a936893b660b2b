#include "DialogGeometry.h"

#include <algorithm>

namespace tarvex::gui {

Point MovedInside(Point origin, Size window, Rect area) {
    // Right and bottom first, so the top-left corner wins.
    return {std::max(std::min(origin.nX, area.nX + area.nWidth - window.nWidth), area.nX),
            std::max(std::min(origin.nY, area.nY + area.nHeight - window.nHeight), area.nY)};
}

Point CentredOn(Size window, Rect over) {
    return {over.nX + (over.nWidth - window.nWidth) / 2, over.nY + (over.nHeight - window.nHeight) / 2};
}

Point CentredOrigin(Size window, Rect area) { return MovedInside(CentredOn(window, area), window, area); }

Point MinimisedIconOrigin(Size client, Size icon) {
    // C++ integer division truncates toward zero, as the drawing requires.
    return {(client.nWidth - icon.nWidth + 1) / 2, (client.nHeight - icon.nHeight + 1) / 2};
}

}  // namespace tarvex::gui
