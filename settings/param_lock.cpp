/* The end of a run parameter's lock at close. */
#include "settings/run_params.h"

/* Set by the close sequence before the save steps run. */
static bool LocksKept;

void KeepParameterLocks(bool keep)
{
    LocksKept = keep;
}

/* A worker that outlived the stop's wait (held in a pet's send, say) can
   still reach the getters until the process ends. Its lock then stays: the
   process is about to end and takes it along, where a deleted lock would be
   used after it was freed. */
void ReleaseParameterLock(CRITICAL_SECTION* lock)
{
    if (LocksKept) return;
    DeleteCriticalSection(lock);
}
