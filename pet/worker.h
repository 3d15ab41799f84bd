/* The fast-forward worker: a thread that paints every pet once per interval. */
#ifndef PET_WORKER_H
#define PET_WORKER_H

#include "pet/pet.h"

void StartFastForward(void);
void StopFastForward(void);
bool IsFastForwardRunning(void);

/* One tick: sleeps one update interval, drops the windows that have gone and
   paints every other one once. */
void FastForwardTick(PetWindowList* list);

#endif
