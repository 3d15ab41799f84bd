/* The last error: one value per thread, as on Windows. */
#include "host/win32.h"

namespace {
thread_local DWORD t_lastError = 0;
} // namespace

DWORD GetLastError(void)
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}
