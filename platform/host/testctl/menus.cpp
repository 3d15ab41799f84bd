/* Test controls of the menus: a pick from a window's system menu, which the
   dialog manager refuses for a grayed or disabled entry. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void PickSystemMenu(HWND window, UINT id)
{
    PostInternal(window, HOSTMSG_SYSPICK, (WPARAM)id, 0);
}

} // namespace hostctl
