/* The fault switches: calls that tests make fail on purpose. */
#include "host/internal.h"

namespace host {

FaultSwitches g_faults;

void ResetFaults()
{
    g_faults.createThread = false;
    g_faults.openProcess = false;
    g_faults.terminateProcess = false;
    g_faults.regCreateKey = false;
    g_faults.missingCodePage = 0;
}

} // namespace host
