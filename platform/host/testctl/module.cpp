/* Test controls of the program's own file name, and of the ANSI code page
   its A calls speak. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void SetModuleFileName(const char* path)
{
    std::lock_guard<std::mutex> lock(g_modulePath.lock);
    g_modulePath.set = true;
    g_modulePath.null = path == NULL;
    g_modulePath.path = path ? path : "";
}

void SetAnsiCodePage(UINT codePage)
{
    SetAnsiCodePageNow(codePage);
}

} // namespace hostctl
