/* The fast-forward worker: a thread that paints every pet once per interval. */
#ifndef PET_WORKER_H
#define PET_WORKER_H

#include "pet/pet.h"

#define LAUNCH_POLL_MS 250
#define RECOLLECT_PERIOD_MS 3000
#define RECOLLECT_LIMIT 10
#define STOP_WAIT_MS 5000

void StartFastForward(void);
void StopFastForward(void);
bool IsFastForwardRunning(void);

DWORD WINAPI FastForwardThread(LPVOID unused);
void LaunchAndCollect(PetWindowList* list);
void FastForwardTick(PetWindowList* list);

#endif
