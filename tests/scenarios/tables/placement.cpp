/* Where the dialog opens, by the placement rules' own formulas, and the
   corner the close stores. The desktop is 1024 x 768 on both platforms (the
   host layer's default and the Wine prefix's virtual desktop); the dialog's
   size comes from its template and differs between the platforms, so places
   that depend on it are given against its edges. A close while minimised
   stores the restored corner, also with a taskbar at the top or the left. */
#include <climits>

#include "tests/scenarios/scenario.h"

namespace {

const int DESKTOP_W = 1024, DESKTOP_H = 768;

/* ---- placement at start-up, and the position stored at close ---- */

enum AxisRule {
    AT,       /* the value given */
    CENTRED,  /* (desktop - size) / 2, truncated toward zero */
    FAR_EDGE, /* desktop - size: the far edge on the desktop's */
};
struct Axis {
    AxisRule rule;
    int value;
};
const int NOTHING = INT_MIN + 1; /* no such key stored */

struct PlacementRow {
    const char* name;
    Runs runs;
    int desktopW, desktopH;
    int storedX, storedY; /* NOTHING: not stored */
    Axis x, y;
};

int Expected(const Axis& a, int desktop, int size)
{
    if (a.rule == CENTRED) return (desktop - size) / 2;
    if (a.rule == FAR_EDGE) return desktop - size;
    return a.value;
}

const char* ODD_DESKTOP = "Wine's virtual desktop has one size for the whole run (KFF_DESKTOP_SIZE)";

const PlacementRow PLACEMENTS[] = {
    {"NoSettingsFileCentres", BOTH, DESKTOP_W, DESKTOP_H, NOTHING, NOTHING, {CENTRED, 0}, {CENTRED, 0}},
    {"OddDesktopDropsTheHalfPixel", HOST_ONLY(ODD_DESKTOP), 1023, 767, NOTHING, NOTHING, {CENTRED, 0}, {CENTRED, 0}},
    {"StoredMinusOnePairCentres", BOTH, DESKTOP_W, DESKTOP_H, -1, -1, {CENTRED, 0}, {CENTRED, 0}},
    {"StoredCornerThatFitsStays", BOTH, DESKTOP_W, DESKTOP_H, 100, 120, {AT, 100}, {AT, 120}},
    {"MinusOneXGoesToZero", BOTH, DESKTOP_W, DESKTOP_H, -1, 50, {AT, 0}, {AT, 50}},
    {"MinusOneYGoesToZero", BOTH, DESKTOP_W, DESKTOP_H, 50, -1, {AT, 50}, {AT, 0}},
    {"OnlyXStored", BOTH, DESKTOP_W, DESKTOP_H, 70, NOTHING, {AT, 70}, {AT, 0}},
    {"PastTheFarEdgesIsPulledBack", BOTH, DESKTOP_W, DESKTOP_H, 900, 700, {FAR_EDGE, 0}, {FAR_EDGE, 0}},
    {"PastOnlyTheRightEdge", BOTH, DESKTOP_W, DESKTOP_H, 900, -1, {FAR_EDGE, 0}, {AT, 0}},
    {"NegativeValuesGoToZero", BOTH, DESKTOP_W, DESKTOP_H, -500, -20000, {AT, 0}, {AT, 0}},
    {"ADisplayToTheRight", BOTH, DESKTOP_W, DESKTOP_H, 3000, 200, {FAR_EDGE, 0}, {AT, 200}},
    /* A read that failed would give -1 and y 0: a large value was read. */
    {"LargeValueReadBack", BOTH, DESKTOP_W, DESKTOP_H, 100, 0x12345678, {AT, 100}, {FAR_EDGE, 0}},
    {"LargestStoredValues", BOTH, DESKTOP_W, DESKTOP_H, INT_MAX, INT_MAX, {FAR_EDGE, 0}, {FAR_EDGE, 0}},
    {"SmallestStoredValues", BOTH, DESKTOP_W, DESKTOP_H, INT_MIN, INT_MIN, {AT, 0}, {AT, 0}},
};

/* Opens, checks the place, moves the dialog as a user would, and closes:
   the close stores the moved corner. */
void WalkPlacement(const PlacementRow& row)
{
    if (row.desktopW != DESKTOP_W || row.desktopH != DESKTOP_H)
        if (!Require(HostDesktopSize(row.desktopW, row.desktopH), "the desktop resized")) return;
    if (row.storedX != NOTHING) StoreSetting(SJIS_KEY_POSITION_X, row.storedX);
    if (row.storedY != NOTHING) StoreSetting(SJIS_KEY_POSITION_Y, row.storedY);
    if (!StartTool() || !OnTheDesktop(row.desktopW, row.desktopH)) return;
    RECT r = DialogRect();
    int w = r.right - r.left, h = r.bottom - r.top;
    Check("left edge", Expected(row.x, row.desktopW, w), (int)r.left);
    Check("top edge", Expected(row.y, row.desktopH, h), (int)r.top);
    MoveDialog(33, 44);
    RECT moved = DialogRect();
    Check("the dialog's size is kept", std::to_string(w) + "x" + std::to_string(h),
          std::to_string(moved.right - moved.left) + "x" + std::to_string(moved.bottom - moved.top));
    Check("exit code after the close", 0, CloseTool(30000));
    Check("stored left edge: where the user left it", 33, Stored(SJIS_KEY_POSITION_X));
    Check("stored top edge: where the user left it", 44, Stored(SJIS_KEY_POSITION_Y));
}

} // namespace

SCENARIO(Placement, PLACEMENTS, WalkPlacement);

namespace {

/* Moved to (500, 200), minimised and closed: the close stores where the
   dialog stands restored, not the icon's place (about -32000 on Windows, a
   corner under Wine). */
void CloseMinimised()
{
    MoveDialog(500, 200);
    PostToDialog(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    HWND dialog = GetParent(Control(ID_START));
    auto minimised = [dialog] { return IsIconic(dialog) && RectText(DialogRect()).compare(0, 8, "500,200 ") != 0; };
    if (!Require(WaitFor(minimised, 5000), "the dialog is minimised, its rectangle the icon's")) return;
    Note("minimised, its rectangle is " + RectText(DialogRect()));
    Check("exit code after the close", 0, CloseTool(30000));
    Check("stored left edge: the restored dialog's", 500, Stored(SJIS_KEY_POSITION_X));
    Check("stored top edge: the restored dialog's", 200, Stored(SJIS_KEY_POSITION_Y));
}

} // namespace

ROW(Placement, ClosedWhileMinimisedStoresTheRestoredCorner, BOTH)
{
    if (!StartTool()) return;
    CloseMinimised();
}

namespace {

/* A taskbar at the top or the left takes the work area off the screen's
   corner. The start places the stored corner by the desktop's rules all
   the same, and a close while minimised stores the restored corner on the
   screen, not in the workspace coordinates of the window's placement, which
   the taskbar shifts by its size. */
struct TaskbarRow {
    const char* name;
    Runs runs;
    RECT work;
};

/* Gives the work area back as it was when the row ends. */
struct WorkArea {
    RECT before = {0, 0, 0, 0};
    bool set = false;
    bool Set(const RECT& r)
    {
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &before, 0);
        set = SystemParametersInfoA(SPI_SETWORKAREA, 0, (PVOID)&r, 0) != 0;
        return set;
    }
    ~WorkArea()
    {
        if (set) SystemParametersInfoA(SPI_SETWORKAREA, 0, &before, 0);
    }
};

void WalkTaskbar(const TaskbarRow& row)
{
    WorkArea work;
    if (!Require(work.Set(row.work), "the work area set")) return;
    StoreSetting(SJIS_KEY_POSITION_X, 100);
    StoreSetting(SJIS_KEY_POSITION_Y, 120);
    if (!StartTool()) return;
    RECT r = DialogRect();
    Check("started at the stored corner", std::string("100,120"), std::to_string(r.left) + "," + std::to_string(r.top));
    CloseMinimised();
}

const char* WORK_AREA_ON_WINE = "Wine's virtual desktop keeps its monitor's work area whole: SPI_SETWORKAREA moves "
                                "neither GetMonitorInfoA's nor the placement's (the layer's row "
                                "Placement.WorkAreaAndTheRestoredPlaceOfAMinimisedWindow shows it)";

// clang-format off
const TaskbarRow TASKBARS[] = {
    {"AtTheTop", HOST_ONLY(WORK_AREA_ON_WINE), {0, 40, DESKTOP_W, DESKTOP_H}},
    {"AtTheLeft", HOST_ONLY(WORK_AREA_ON_WINE), {50, 0, DESKTOP_W, DESKTOP_H}},
};
// clang-format on

} // namespace

SCENARIO(PlacementWithATaskbar, TASKBARS, WalkTaskbar);
