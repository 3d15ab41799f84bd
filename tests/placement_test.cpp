/* Dialog placement: centring on the desktop and pulling a stored corner back inside. */
#include <climits>

#include <gtest/gtest.h>

#include "app/placement_math.h"

namespace {

enum Mode { CENTRE, INSIDE };

struct PlacementCase {
    const char* name;
    int desktopWidth, desktopHeight;
    RECT window; /* the dialog's outer rectangle; only its size matters */
    Mode mode;
    int x, y; /* the stored corner, for INSIDE */
    int expectedX, expectedY;
};

RECT Rect(int left, int top, int width, int height)
{
    RECT r = {left, top, left + width, top + height};
    return r;
}

const PlacementCase PLACEMENT_CASES[] = {
    {"centre on 1024 x 768", 1024, 768, Rect(10, 20, 300, 150), CENTRE, 0, 0, 362, 309},
    {"centre on 1023 x 767 drops the half pixel", 1023, 767, Rect(10, 20, 300, 150), CENTRE, 0, 0, 361, 308},
    /* -3 / 2 truncates toward zero: -1, where a floor or a shift would give -2. */
    {"centre a dialog 3 pixels larger than the desktop", 1024, 768, Rect(0, 0, 1027, 771), CENTRE, 0, 0, -1, -1},
    {"centre from a negative current position", 1024, 768, Rect(-400, -300, 300, 150), CENTRE, 0, 0, 362, 309},

    {"corner that fits stays", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 100, 200, 100, 200},
    {"(-1, -1) as a corner goes to the origin", 1024, 768, Rect(0, 0, 300, 150), INSIDE, -1, -1, 0, 0},
    {"(-1, 50): only x is pulled to 0", 1024, 768, Rect(0, 0, 300, 150), INSIDE, -1, 50, 0, 50},
    {"(50, -1): only y is pulled to 0", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 50, -1, 50, 0},
    {"(900, 700) past the far edges", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 900, 700, 724, 618},
    {"far edges exactly on the desktop's are kept", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 724, 618, 724, 618},
    {"one pixel past the far edges", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 725, 619, 724, 618},
    {"negative values go to 0", 1024, 768, Rect(0, 0, 300, 150), INSIDE, -500, -20000, 0, 0},
    {"a corner on a display to the right", 1024, 768, Rect(0, 0, 300, 150), INSIDE, 3000, 200, 724, 200},
    {"size taken from a rectangle away from the origin", 1024, 768, Rect(500, 400, 300, 150), INSIDE, 900, 700, 724,
     618},
    /* Each axis is tested once: the corrected value is not tested again. */
    {"dialog larger than the desktop, corner at 0", 1024, 768, Rect(0, 0, 1100, 800), INSIDE, 0, 0, -76, -32},
    {"dialog larger than the desktop, negative corner", 1024, 768, Rect(0, 0, 1100, 800), INSIDE, -5, -5, 0, 0},
    /* A settings file can hold any 32-bit value; x + w must not wrap past the test. */
    {"largest stored values", 1024, 768, Rect(0, 0, 300, 150), INSIDE, INT_MAX, INT_MAX, 724, 618},
    {"smallest stored values", 1024, 768, Rect(0, 0, 300, 150), INSIDE, INT_MIN, INT_MIN, 0, 0},
};

TEST(PlacementTest, CentringAndClampingTable)
{
    for (const PlacementCase& c : PLACEMENT_CASES) {
        SCOPED_TRACE(c.name);
        RECT desktop = {0, 0, c.desktopWidth, c.desktopHeight};
        POINT corner = c.mode == CENTRE ? ComputeCentredPosition(&desktop, &c.window)
                                        : ComputeInsidePosition(&desktop, &c.window, c.x, c.y);
        EXPECT_EQ(c.expectedX, corner.x);
        EXPECT_EQ(c.expectedY, corner.y);
    }
}

} // namespace
