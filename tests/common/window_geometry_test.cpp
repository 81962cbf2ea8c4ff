/*
 * Tests FitRectToScreen, which takes a stored rectangle {x, y, w, h}, a minimum size of 400 by 300
 * here, and the usable screen areas. It returns a rectangle at least the minimum size, no larger
 * than its area, and moved inside the area it overlaps most. In the row that touches no area, the
 * first area is used. With no areas known, only the size is corrected.
 */
#include "common/window_geometry.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by gtest through the rectangle's own (global) namespace.
void PrintTo(const OrvikRect& r, std::ostream* os)
{
    *os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

// Worked case "off to the bottom right": x is clamped to 1280 - 760 = 520 and y to 1024 - 560 =
// 464. The row at the ends of int's range lands at 520, 0 without wrapping around.
TEST(WindowGeometry, StoredRectanglesComeBackUsableAndOnScreen)
{
    const std::vector<OrvikRect> one = {{0, 0, 1280, 1024}};
    // A second screen to the right, lower and smaller, and a panel on top of
    // the first.
    const std::vector<OrvikRect> two = {{0, 30, 1920, 1050}, {1920, 200, 1024, 768}};
    const struct {
        const char* what;
        OrvikRect stored;
        std::vector<OrvikRect> areas;
        OrvikRect expected;
    } cases[] = {
        {"fits as it is", {20, 20, 760, 560}, one, {20, 20, 760, 560}},
        {"too small grows", {20, 20, 184, 82}, one, {20, 20, 400, 300}},
        {"off to the top left", {-202, -73, 760, 560}, one, {0, 0, 760, 560}},
        {"off to the bottom right", {1200, 1000, 760, 560}, one, {520, 464, 760, 560}},
        {"far away", {-30000, 40000, 760, 560}, one, {0, 464, 760, 560}},
        {"bigger than the screen", {-5, -5, 3000, 2000}, one, {0, 0, 1280, 1024}},
        {"zero and negative sizes", {10, 10, 0, -40}, one, {10, 10, 400, 300}},
        {"under the panel", {100, 0, 800, 600}, two, {100, 30, 800, 600}},
        {"mostly on the second screen", {1800, 100, 800, 600}, two, {1920, 200, 800, 600}},
        {"too tall for the second screen", {2000, 300, 800, 900}, two, {2000, 200, 800, 768}},
        {"between screens, on none", {5000, 5000, 800, 600}, two, {1120, 480, 800, 600}},
        {"at the ends of int's range", {2147483000, -2147483000, 760, 560}, one, {520, 0, 760, 560}},
        {"no screens known", {-202, -73, 184, 82}, {}, {-202, -73, 400, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, FitRectToScreen(c.stored, 400, 300, c.areas));
    }
}
