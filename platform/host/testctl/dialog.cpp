/* Test controls of the dialog manager: the keys it turns into commands. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void PressEscape(HWND dialog)
{
    PostInternal(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
}

} // namespace hostctl
