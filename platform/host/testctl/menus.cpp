/* Test controls of the menus: a pick from a window's system menu, which the
   dialog manager refuses for a grayed or disabled entry, and the system menu
   opened from the keyboard, whose loop keeps the window's thread. */
#include "host/internal.h"
#include "host/testctl.h"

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

} // namespace hostctl
