/* Test controls of the windows: the desktop's size, closing a window as its
   user would, and what a test reads off a window. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void SetDesktopSize(int width, int height)
{
    Lock lk(g_lock);
    g_desktopWidth = width;
    g_desktopHeight = height;
}

void CloseByUser(HWND window)
{
    PostInternal(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

std::string Text(HWND window)
{
    bool exact;
    return Utf16ToCp932(TextW(window), &exact);
}

std::u16string TextW(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, window);
    return w ? w->text : std::u16string();
}

bool Enabled(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, window);
    return w && !(w->style & WS_DISABLED);
}

} // namespace hostctl
