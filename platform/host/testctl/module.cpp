/* Test controls of the program's own file name. */
#include "host/internal.h"
#include "host/testctl.h"

namespace hostctl {

void SetModuleFileName(const char* path)
{
    host::SetModulePath(path);
}

} // namespace hostctl
