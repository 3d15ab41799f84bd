/* Test controls of the fault switches. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void FailCreateThread(bool on)
{
    g_faults.createThread = on;
}

void FailOpenProcess(bool on)
{
    g_faults.openProcess = on;
}

void FailTerminateProcess(bool on)
{
    g_faults.terminateProcess = on;
}

void FailRegCreateKey(bool on)
{
    g_faults.regCreateKey = on;
}

void FailCodePage(UINT codePage)
{
    // Holds a single code page, so each call replaces the one before: after 936 and then 1252,
    // only 1252 counts as lacking.
    g_faults.missingCodePage = codePage;
}

} // namespace hostctl
