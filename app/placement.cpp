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
