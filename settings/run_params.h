/* The run parameters (launch count, update speed, restart schedule) and their controls. */
#ifndef SETTINGS_RUN_PARAMS_H
#define SETTINGS_RUN_PARAMS_H

#include "platform/platform.h"

void LoadLaunchCount(void);
void LoadUpdateSpeed(HWND dialog);
void LoadRestartSchedule(void);
void SaveLaunchCount(void);
void SaveUpdateSpeed(void);
/* enabled: the check box, asked by the caller before it took the settings
   file, since the box answers a message. */
void SaveRestartSchedule(bool enabled);

int GetLaunchCount(void);
int GetUpdateSpeed(void);
/* Milliseconds between ticks: trunc(10^(UpdateSpeed / 333)). */
int GetUpdateInterval(void);
int GetRestartMinutes(void);
/* Reads the check box; for the dialog thread. */
bool GetRestartEnabled(void);
/* Asks the check box from the worker, waiting at most timeoutMs for the
   dialog thread's answer; false when none came. */
bool AskRestartEnabled(DWORD timeoutMs);

void SetLaunchCount(int count);
void SetUpdateSpeed(int speed);
void SetRestartMinutes(int minutes);
void SetRestartEnabled(bool enabled);

void OnLaunchCountScroll(UINT code);
void OnUpdateSpeedScroll(UINT code, int position);
void OnRestartMinutesScroll(UINT code);

/* Whether the save steps keep the parameters' locks instead of deleting them.
   The close sequence decides, after its stop: true when a worker outlived the
   stop's wait and may still call the getters. */
void KeepParameterLocks(bool keep);
/* Deletes a parameter's lock at close unless the close sequence kept them. */
void ReleaseParameterLock(CRITICAL_SECTION* lock);

#endif
