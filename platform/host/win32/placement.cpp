/* A top-level window minimised and restored, and where it stands restored:
   its placement, and the one monitor, the desktop, with no taskbar, so that
   the work area is the whole of it and workspace coordinates are screen
   coordinates. A minimised window stands where Windows puts it when the
   minimised windows are not arranged on the desktop: (-32000, -32000), 160
   by 31 (Wine puts it in a corner of the desktop instead). */
#include "host/internal.h"

namespace host {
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
    placement->ptMinPosition = POINT{w->iconic ? w->rect.left : -1, w->iconic ? w->rect.top : -1};
    placement->ptMaxPosition = POINT{-1, -1};
    placement->rcNormalPosition = w->iconic ? w->normalRect : w->rect;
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
    RECT desktop = {0, 0, 0, 0};
    GetClientRect(GetDesktopWindow(), &desktop);
    info->rcMonitor = desktop;
    info->rcWork = desktop;
    info->dwFlags = 1; /* MONITORINFOF_PRIMARY */
    return TRUE;
}
