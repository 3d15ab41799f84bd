/* Placing the dialog on the desktop. Only the position changes: the size read
   from the dialog's own rectangle is handed back to MoveWindow as it is. */
#include "app/placement.h"

#include "app/placement_plan.h"

/* The desktop area and the dialog's outer rectangle. A failed read leaves the
   zeroed rectangle rather than stack garbage. */
static void ReadGeometry(HWND dialog, RECT* desktop, RECT* window)
{
    RECT empty = {0, 0, 0, 0};
    *desktop = empty;
    *window = empty;
    GetClientRect(GetDesktopWindow(), desktop);
    GetWindowRect(dialog, window);
}

bool CenterOnDesktop(HWND dialog)
{
    RECT desktop, window;
    ReadGeometry(dialog, &desktop, &window);
    POINT corner = PlanCenteredPosition(&desktop, &window);
    return MoveWindow(dialog, corner.x, corner.y, window.right - window.left, window.bottom - window.top, TRUE) != 0;
}

bool PlaceInsideDesktop(HWND dialog, int x, int y, BYTE repaint)
{
    RECT desktop, window;
    ReadGeometry(dialog, &desktop, &window);
    POINT corner = PlanInsidePosition(&desktop, &window, x, y);
    return MoveWindow(dialog, corner.x, corner.y, window.right - window.left, window.bottom - window.top,
                      repaint ? TRUE : FALSE) != 0;
}

/* While minimised the window rectangle is the icon's place (about -32000 on
   Windows, a corner of the desktop on Wine). The restored place is the
   placement's, in workspace coordinates: those of the window's monitor's
   work area, which a taskbar at the top or the left moves off the screen's. */
bool RestoredWindowRect(HWND dialog, RECT* rect)
{
    if (!IsIconic(dialog)) return GetWindowRect(dialog, rect) != 0;
    WINDOWPLACEMENT placement;
    placement.length = sizeof placement;
    if (!GetWindowPlacement(dialog, &placement)) return false;
    RECT normal = placement.rcNormalPosition;
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    if (GetMonitorInfoA(MonitorFromWindow(dialog, MONITOR_DEFAULTTONEAREST), &monitor)) {
        LONG dx = monitor.rcWork.left - monitor.rcMonitor.left, dy = monitor.rcWork.top - monitor.rcMonitor.top;
        normal.left += dx;
        normal.right += dx;
        normal.top += dy;
        normal.bottom += dy;
    }
    *rect = normal;
    return true;
}
