/* Test controls of the system control classes: a user's clicks and scrolls,
   posted so that the control's own thread handles them, as real input. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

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

} // namespace hostctl
