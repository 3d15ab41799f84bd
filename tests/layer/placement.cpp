/* Where a top-level window stands: the desktop and its metrics, the one
   monitor and its work area, which SPI_SETWORKAREA can set off the screen
   by a taskbar at the top or the left, and the placement of a window
   minimised and restored, in workspace coordinates: those of the work
   area, for a window without WS_EX_TOOLWINDOW. */
#include "tests/layer/layer.h"

namespace {

// Runs one window through the same steps under three work areas, the whole desktop and then one
// cut at the top and one at the left, and compares where the system says it stands with where it
// was put. Each pass sets the work area, reads the monitor, the window's placement and a tool
// window's, then minimises and restores the window. The work area is system-wide and outlives the
// windows, so it is read before the first pass and put back after the last. Rectangles are
// compared as text.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
// Both corners move alike, so the size is kept. Given the work area's corner negated, it turns
// screen coordinates into workspace ones.
RECT Moved(const RECT& r, LONG dx, LONG dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

RECT WorkAreaNow()
{
    RECT r = {0, 0, 0, 0};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

} // namespace

DIFFERS(WineKeepsTheMonitorsWorkArea, PLATFORM_WINE,
        "Windows' SPI_SETWORKAREA sets the work area that GetMonitorInfoA gives and GetWindowPlacement's "
        "workspace coordinates follow; Wine's gives the rectangle back from SPI_GETWORKAREA, but its monitor keeps "
        "the whole desktop as its work area, and the placement stays in screen coordinates.");

namespace {
/* A check of what follows the work area: marked for Wine where the work
   area is not the whole desktop. */
void CheckShifted(bool shifted, const std::string& what, const std::string& expected, const std::string& actual)
{
    // With the whole desktop as work area its corner is 0,0 and the two kinds of coordinates
    // agree, so only shifted rows carry the mark.
    if (shifted) TODO(WineKeepsTheMonitorsWorkArea) Check(what, expected, actual);
    else Check(what, expected, actual);
}
} // namespace

ROW(Placement, WorkAreaAndTheRestoredPlaceOfAMinimisedWindow, BOTH)
{
    RECT desktop = {0, 0, 0, 0};
    Check("GetClientRect of GetDesktopWindow", TRUE, GetClientRect(GetDesktopWindow(), &desktop));
    Check("the desktop's width, SM_CXSCREEN", (LONG)GetSystemMetrics(SM_CXSCREEN), desktop.right);
    Check("its height, SM_CYSCREEN", (LONG)GetSystemMetrics(SM_CYSCREEN), desktop.bottom);
    Check("its corner", std::string("0,0"), std::to_string(desktop.left) + "," + std::to_string(desktop.top));
    const RECT original = WorkAreaNow();
    Note("the desktop " + Text(desktop) + ", its work area " + Text(original));

    HWND window = MakeWindow("LayerRows.Placed", nullptr, "placed", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
    // Uses the class name given to MakeWindow above, so it must come after it. It is never shown;
    // its placement is read all the same.
    HWND tool = CreateWindowExA(WS_EX_TOOLWINDOW, "LayerRows.Placed", "tool", WS_POPUP | WS_CAPTION, 0, 0, 60, 40, NULL,
                                NULL, NULL, NULL);
    const RECT place = {100, 120, 300, 270};
    // MoveWindow takes a size where place holds edges: 300 - 100 = 200 and 270 - 120 = 150. Change
    // them together.
    MoveWindow(window, place.left, place.top, 200, 150, TRUE);
    MoveWindow(tool, place.left, place.top, 200, 150, TRUE);
    ShowWindow(window, SW_SHOWNORMAL);
    HMONITOR monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    Check("a monitor", true, monitor != NULL);

    const struct {
        const char* taskbar;
        RECT work;
    } rows[] = {
        {"none", desktop},
        {"at the top", RECT{0, 40, desktop.right, desktop.bottom}},
        {"at the left", RECT{50, 0, desktop.right, desktop.bottom}},
    };
    for (const auto& row : rows) {
        std::string what = std::string("taskbar ") + row.taskbar + ": ";
        // The last argument, 0, neither saves the setting to the user profile nor broadcasts it.
        // If the call fails, the pass is skipped, as what follows depends on the new area.
        if (!Check(what + "SPI_SETWORKAREA", TRUE, SystemParametersInfoA(SPI_SETWORKAREA, 0, (PVOID)&row.work, 0)))
            continue;
        Check(what + "SPI_GETWORKAREA", Text(row.work), Text(WorkAreaNow()));
        MONITORINFO info;
        memset(&info, 0, sizeof info);
        info.cbSize = sizeof info;
        Check(what + "GetMonitorInfoA", TRUE, GetMonitorInfoA(monitor, &info));
        Check(what + "the monitor: the desktop", Text(desktop), Text(info.rcMonitor));
        bool shifted = Text(row.work) != Text(desktop);
        CheckShifted(shifted, what + "its work area", Text(row.work), Text(info.rcWork));
        Check(what + "the primary monitor", (DWORD)1 /* MONITORINFOF_PRIMARY */, info.dwFlags);

        WINDOWPLACEMENT p;
        // The length must be set before the call, as cbSize is above.
        p.length = sizeof p;
        Check(what + "GetWindowPlacement", TRUE, GetWindowPlacement(window, &p));
        Check(what + "not minimised: shown normal", (UINT)SW_SHOWNORMAL, p.showCmd);
        // With the taskbar at the top, 100,120-300,270 becomes 100,80-300,230; at the left,
        // 50,120-250,270.
        CheckShifted(shifted, what + "its place, in workspace coordinates",
                     Text(Moved(place, -row.work.left, -row.work.top)), Text(p.rcNormalPosition));
        // Overwrites p, so the window's own checks come first.
        Check(what + "a tool window's, in screen coordinates", TRUE, GetWindowPlacement(tool, &p));
        Check(what + "a tool window's place", Text(place), Text(p.rcNormalPosition));

        ShowWindow(window, SW_MINIMIZE);
        Check(what + "IsIconic once minimised", TRUE, IsIconic(window));
        RECT iconic = {0, 0, 0, 0};
        GetWindowRect(window, &iconic);
        Check(what + "its window rectangle is the icon's, not its place", true, Text(iconic) != Text(place));
        p.length = sizeof p;
        Check(what + "GetWindowPlacement while minimised", TRUE, GetWindowPlacement(window, &p));
        Check(what + "shown minimised", (UINT)SW_SHOWMINIMIZED, p.showCmd);
        CheckShifted(shifted, what + "the place to restore, in workspace coordinates",
                     Text(Moved(place, -row.work.left, -row.work.top)), Text(p.rcNormalPosition));
        // The next pass also relies on this: it expects the window shown normal and at the same
        // place.
        ShowWindow(window, SW_RESTORE);
        Check(what + "IsIconic once restored", FALSE, IsIconic(window));
        RECT restored = {0, 0, 0, 0};
        GetWindowRect(window, &restored);
        // GetWindowRect gives screen coordinates, so no offset applies, whatever the work area.
        Check(what + "restored where it stood, on the screen", Text(place), Text(restored));
    }
    SystemParametersInfoA(SPI_SETWORKAREA, 0, (PVOID)&original, 0);
    DestroyWindow(tool);
    DestroyWindow(window);
}
