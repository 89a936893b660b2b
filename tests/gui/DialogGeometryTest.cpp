// Where both desktop programs put their dialogs and the minimised window's icon.

#include "DialogGeometry.h"

#include <gtest/gtest.h>

namespace tarvex::gui {
namespace {

struct CentringCase {
    const char* pszName;
    Size window;
    Rect area;
    Point expected;
};

TEST(DialogGeometry, CentredOriginKeepsTheWindowInside) {
    const CentringCase kCases[] = {
        {"centred", {425, 166}, {0, 0, 1280, 800}, {427, 317}},
        {"areaNotAtTheOrigin", {100, 100}, {1280, 40, 1000, 700}, {1730, 340}},
        {"largerThanTheAreaKeepsTheTopLeftVisible", {900, 700}, {0, 0, 800, 600}, {0, 0}},
        {"widerOnlyKeepsTheLeftEdge", {900, 100}, {100, 0, 800, 600}, {100, 250}},
    };
    for (const CentringCase& kase : kCases) {
        const Point origin = CentredOrigin(kase.window, kase.area);
        EXPECT_EQ(origin.nX, kase.expected.nX) << kase.pszName;
        EXPECT_EQ(origin.nY, kase.expected.nY) << kase.pszName;
    }
}

TEST(DialogGeometry, CentredOnAnOwnerSmallerThanTheDialog) {
    // The date dialog over the main window: centred both ways, not pinned to
    // the owner's top-left corner.
    const Point origin = CentredOn({400, 340}, {100, 100, 300, 150});
    EXPECT_EQ(origin.nX, 50);
    EXPECT_EQ(origin.nY, 5);
}

TEST(DialogGeometry, MovedInsideTheWorkArea) {
    // A dialog centred over an owner near the right and bottom edges.
    const Point moved = MovedInside({1200, 750}, {200, 100}, {0, 0, 1280, 800});
    EXPECT_EQ(moved.nX, 1080);
    EXPECT_EQ(moved.nY, 700);
    const Point left = MovedInside({-50, -10}, {200, 100}, {0, 0, 1280, 800});
    EXPECT_EQ(left.nX, 0);
    EXPECT_EQ(left.nY, 0);
}

TEST(DialogGeometry, MinimisedIconIsCentredTruncatingTowardZero) {
    const struct {
        Size client;
        Point expected;
    } kCases[] = {
        {{36, 36}, {2, 2}}, {{32, 32}, {0, 0}},  {{30, 30}, {0, 0}},  // -1 / 2 truncates to 0, not -1
        {{31, 40}, {0, 4}}, {{27, 32}, {-2, 0}}, {{100, 100}, {34, 34}},
    };
    for (const auto& kase : kCases) {
        const Point origin = MinimisedIconOrigin(kase.client, {32, 32});
        EXPECT_EQ(origin.nX, kase.expected.nX) << kase.client.nWidth;
        EXPECT_EQ(origin.nY, kase.expected.nY) << kase.client.nHeight;
    }
}

}  // namespace
}  // namespace tarvex::gui
