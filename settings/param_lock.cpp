/* The end of a run parameter's lock at close. */
#include "pet/worker.h"
#include "settings/run_params.h"

/* The close sequence stops the worker first, but the stop's wait gives up
   after STOP_WAIT_MS; a worker that outlived it (held in a pet's send, say)
   can still reach the getters until the process ends. Its lock then stays:
   the process is about to end and takes it along, where a deleted lock would
   be used after it was freed. */
void ReleaseParameterLock(CRITICAL_SECTION* lock)
{
    if (IsFastForwardRunning()) return;
    DeleteCriticalSection(lock);
}
