/* Test controls of the menus: a pick from a window's system menu, which the
   dialog manager refuses for a grayed or disabled entry, and the system menu
   opened from the keyboard, whose loop keeps the window's thread; and the
   move loop its Move entry starts. */
#include "host/internal.h"

using namespace host;

namespace hostctl {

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
    Window* w = FindWindowRec(lk, window);
    return w && w->thread->menuOwner != nullptr;
}

void StartMoveLoop(HWND window)
{
    PostInternal(window, WM_SYSCOMMAND, SC_MOVE, 0);
}

bool InMoveLoop(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, window);
    return w && w->thread->moveSizeOwner != nullptr;
}

} // namespace hostctl
