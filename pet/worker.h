/* The fast-forward worker: a thread that paints every pet once per interval. */
#ifndef PET_WORKER_H
#define PET_WORKER_H

#include "pet/pet.h"

void StartFastForward(void);
void StopFastForward(void);
bool IsFastForwardRunning(void);

/* Posted to the dialog by a worker that ends after a Stop stopped waiting for
   it, wParam the number of its run: the dialog then stops that run again,
   which finds the thread ended. */
#define WM_FASTFORWARD_ENDED (WM_APP + 1)
/* Whether a notice of that run is for the worker held now. A stale one, for a
   run already released, must not stop a newer run. */
bool IsHeldRun(WPARAM run);

/* One tick: sleeps one update interval, drops the windows that have gone and
   paints every other one once. */
void FastForwardTick(PetWindowList* list);

#endif
