/* Placeholder until the worker lands. */
#include "pet/worker.h"

void StartFastForward(void)
{
}

void StopFastForward(void)
{
}

bool IsFastForwardRunning(void)
{
    return false;
}
