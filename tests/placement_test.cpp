/* Dialog placement: centring on the desktop and pulling a stored corner back inside. */
#include <climits>
#include <cstdio>

#include <gtest/gtest.h>

#include "app/app.h"
#include "dialog/dialog.h"
#include "app/placement.h"
#include "app/placement_plan.h"
#include "tests/scenarios/host/fixture.h"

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
        POINT corner = c.mode == CENTRE ? PlanCenteredPosition(&desktop, &c.window)
                                        : PlanInsidePosition(&desktop, &c.window, c.x, c.y);
        EXPECT_EQ(c.expectedX, corner.x);
        EXPECT_EQ(c.expectedY, corner.y);
    }
}

} // namespace

/* ---- the calls, made on the dialog's thread ---------------------------------
   Where the running tool opens, and what its close stores, is the Placement
   scenario's. */

namespace {

class PlacementDialogTest : public ToolTest {
protected:
    RECT DialogRect()
    {
        RECT r = {0, 0, 0, 0};
        GetWindowRect(dialog, &r);
        return r;
    }
    static std::string MoveLine(int x, int y, const RECT& size, int repaint)
    {
        char buf[96];
        std::snprintf(buf, sizeof buf, "MoveWindow dialog %d %d %d %d %d", x, y, (int)(size.right - size.left),
                      (int)(size.bottom - size.top), repaint);
        return buf;
    }
};

struct PlacementCall {
    bool centre;
    int x, y;
    BYTE repaint;
    bool result;
};

void CallPlacement(void* arg)
{
    PlacementCall* call = (PlacementCall*)arg;
    call->result = call->centre ? CenterOnDesktop(GetMainDialog())
                                : PlaceInsideDesktop(GetMainDialog(), call->x, call->y, call->repaint);
}

/* The size read from the dialog goes back unchanged, the repaint byte becomes
   TRUE or FALSE, and the result is the move's. */
TEST_F(PlacementDialogTest, MovesKeepTheSizeAndReportTheResult)
{
    Start();
    RECT size = DialogRect();
    int w = size.right - size.left, h = size.bottom - size.top;
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const struct {
        const char* name;
        PlacementCall call;
        std::string expected;
    } rows[] = {
        {"centre", {true, 0, 0, 0, false}, MoveLine((1024 - w) / 2, (768 - h) / 2, size, 1)},
        {"inside, repaint 0", {false, 900, 700, 0, false}, MoveLine(1024 - w, 768 - h, size, 0)},
        {"inside, repaint 2 means repaint", {false, -1, 50, 2, false}, MoveLine(0, 50, size, 1)},
        {"inside, repaint 0x80 means repaint", {false, 50, -1, 0x80, false}, MoveLine(50, 0, size, 1)},
    };
    for (auto row : rows) {
        SCOPED_TRACE(row.name);
        hostctl::StartRecording();
        hostctl::RunOnWindowThread(dialog, CallPlacement, &row.call);
        EXPECT_EQ(Only(hostctl::StopRecording(), {"MoveWindow"}), std::vector<std::string>{row.expected});
        EXPECT_TRUE(row.call.result);
        RECT after = DialogRect();
        EXPECT_EQ(after.right - after.left, w);
        EXPECT_EQ(after.bottom - after.top, h);
    }
    /* A window that doesn't exist: the move fails, and so does the call. */
    EXPECT_FALSE(CenterOnDesktop((HWND)0x7777));
    EXPECT_FALSE(PlaceInsideDesktop((HWND)0x7777, 10, 10, TRUE));
}

} // namespace
