/* Test controls of the windows: user input, which goes through the window's
   thread like real input, pokes on a window's thread, and what a test reads
   off a window. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

// Turns a test's user actions into messages for the window's own thread and reads window state
// back. Clicks, scrolls, menu picks and closes are posted and not waited for; RunOnWindowThread
// sends instead. Reads that look into a window's record hold g_lock and answer 0, false or an
// empty string for an unknown window.
void Click(HWND button)
{
    PostInternal(button, HOSTMSG_CLICK, 0, 0);
}

void ScrollTrackbar(HWND trackbar, int code, int position)
{
    PostInternal(trackbar, HOSTMSG_SCROLL, (WPARAM)code, (LPARAM)position);
}

void ScrollBarArrow(HWND scrollBar, int code)
{
    PostInternal(scrollBar, HOSTMSG_SCROLL, (WPARAM)code, 0);
}

void PickSystemMenu(HWND window, UINT id)
{
    PostInternal(window, HOSTMSG_SYSPICK, (WPARAM)id, 0);
}

void OpenSystemMenu(HWND window)
{
    PostInternal(window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
}

bool InMenu(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(window);
    // The menu's owner is kept per thread, so this also holds for another window of the same
    // thread.
    return w && w->thread->menuOwner != nullptr;
}

void PressEscape(HWND dialog)
{
    PostInternal(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

void CloseByUser(HWND window)
{
    PostInternal(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

int PendingSends(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(window);
    if (!w) return 0;
    int n = 0;
    // The queue is the thread's: two sends for this window and one for a sibling count as 2.
    for (auto& r : w->thread->incoming)
        if (r->hwnd == window) n++;
    return n;
}

void RunOnWindowThread(HWND window, void (*fn)(void*), void* arg)
{
    SendInternal(window, HOSTMSG_RUN, (WPARAM)fn, (LPARAM)arg);
}

void SetDesktopSize(int width, int height)
{
    Lock lk(g_lock);
    SetDesktop(width, height);
}

HINSTANCE ToolInstance()
{
    return g_toolInstance;
}

std::string Text(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(window);
    return w ? w->text : std::string();
}

bool Enabled(HWND window)
{
    return IsWindowEnabled(window) != FALSE;
}

} // namespace hostctl
