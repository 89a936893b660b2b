#include "DialogGeometry.h"

#include <algorithm>

namespace tarvex::gui {

Point MovedInside(Point origin, Size window, Rect area) {
    // Right and bottom first, so the top-left corner wins.
    return {std::max(std::min(origin.nX, area.nX + area.nWidth - window.nWidth), area.nX),
            std::max(std::min(origin.nY, area.nY + area.nHeight - window.nHeight), area.nY)};
}

Point CentredOrigin(Size window, Rect area) {
    const Point centred{area.nX + (area.nWidth - window.nWidth) / 2, area.nY + (area.nHeight - window.nHeight) / 2};
    return MovedInside(centred, window, area);
}

Point MinimisedIconOrigin(Size client, Size icon) {
    // C++ integer division truncates toward zero, as the drawing requires.
    return {(client.nWidth - icon.nWidth + 1) / 2, (client.nHeight - icon.nHeight + 1) / 2};
}

}  // namespace tarvex::gui
