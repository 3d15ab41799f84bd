/* A top-level window minimised and restored, and where it stands restored:
   its placement, and the one monitor, the desktop, with its work area: the
   whole of it until SPI_SETWORKAREA leaves room for a taskbar at a side.
   The placement of a top-level window without WS_EX_TOOLWINDOW is in
   workspace coordinates, those of the work area, as Windows gives it: a
   taskbar at the top or the left moves them off the screen's. A minimised
   window stands where Windows puts it when the minimised windows are not
   arranged on the desktop: (-32000, -32000), 160 by 31 (Wine puts it in a
   corner of the desktop instead). */
#include "host/internal.h"

namespace host {

bool g_workAreaSet = false;
RECT g_workArea = {0, 0, 0, 0};

RECT WorkArea(Lock& lk)
{
    RequireWorldLock(lk);
    return g_workAreaSet ? g_workArea : RECT{0, 0, g_desktopWidth, g_desktopHeight};
}

namespace {

enum { ICONIC_AT = -32000, ICONIC_WIDTH = 160, ICONIC_HEIGHT = 31 };
/* The only monitor. */
HMONITOR const kMonitor = (HMONITOR)(uintptr_t)0x10001;

} // namespace
} // namespace host

using namespace host;

HWND GetParent(HWND window)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    return w ? w->parent : NULL;
}

/* Made by the window's own thread, as DefWindowProc does for SC_MINIMIZE
   and SC_RESTORE; the host models no show state from another thread. The
   result is whether the window was visible before. */
BOOL ShowWindow(HWND window, int show)
{
    Lock lk(g_lock);
    RecordCall("ShowWindow %s %d", Describe(lk, window).c_str(), show);
    Window* w = LookUpWindow(lk, window);
    if (!w || w->parent || w->thread != Self(lk)) return FALSE;
    bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if ((show == SW_MINIMIZE || show == SW_SHOWMINIMIZED) && !w->iconic) {
        w->iconic = true;
        w->normalRect = w->rect;
        w->rect = RECT{ICONIC_AT, ICONIC_AT, ICONIC_AT + ICONIC_WIDTH, ICONIC_AT + ICONIC_HEIGHT};
    } else if ((show == SW_RESTORE || show == SW_SHOWNORMAL) && w->iconic) {
        w->iconic = false;
        w->rect = w->normalRect;
        w->needsPaint = true;
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsIconic(HWND window)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    return w && w->iconic ? TRUE : FALSE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w || !placement || placement->length != sizeof(WINDOWPLACEMENT)) return FALSE;
    placement->flags = 0;
    placement->showCmd = w->iconic ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
    RECT normal = w->iconic ? w->normalRect : w->rect;
    POINT min = {w->iconic ? w->rect.left : -1, w->iconic ? w->rect.top : -1};
    if (!w->parent && !(w->exStyle & WS_EX_TOOLWINDOW)) {
        RECT work = WorkArea(lk);
        normal =
            RECT{normal.left - work.left, normal.top - work.top, normal.right - work.left, normal.bottom - work.top};
        if (w->iconic) min = POINT{min.x - work.left, min.y - work.top};
    }
    placement->ptMinPosition = min;
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = normal;
    return TRUE;
}

HMONITOR MonitorFromWindow(HWND window, DWORD flags)
{
    (void)window;
    (void)flags;
    return kMonitor;
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info)
{
    if (monitor != kMonitor || !info || info->cbSize < sizeof(MONITORINFO)) return FALSE;
    Lock lk(g_lock);
    info->rcMonitor = RECT{0, 0, g_desktopWidth, g_desktopHeight};
    info->rcWork = WorkArea(lk);
    info->dwFlags = 1; /* MONITORINFOF_PRIMARY */
    return TRUE;
}

/* The work area alone: SPI_SETWORKAREA takes a rectangle inside the
   desktop (null: the whole of it), SPI_GETWORKAREA gives it. */
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni)
{
    (void)uiParam;
    (void)winIni;
    Lock lk(g_lock);
    if (action == SPI_GETWORKAREA && pvParam) {
        *(RECT*)pvParam = WorkArea(lk);
        return TRUE;
    }
    if (action == SPI_SETWORKAREA) {
        if (!pvParam) {
            g_workAreaSet = false;
            return TRUE;
        }
        RECT r = *(const RECT*)pvParam;
        if (r.left < 0 || r.top < 0 || r.right > g_desktopWidth || r.bottom > g_desktopHeight || r.left >= r.right ||
            r.top >= r.bottom) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        g_workArea = r;
        g_workAreaSet = true;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}
