/* What every product folder shares about the main dialog: its handle and the
   control handle cache. Depends on the platform header only. */
#ifndef DIALOG_DIALOG_H
#define DIALOG_DIALOG_H

#include "platform/platform.h"

/* The main dialog's handle: null until WM_INITDIALOG, then fixed for the run. */
HWND GetMainDialog(void);
/* Stores the handle; MainDialogProc calls it once, at WM_INITDIALOG. */
void SetMainDialog(HWND dialog);

/* Control handle cache: an operation keeps one (handle, looked) pair per control
   it addresses. The first call looks the control up in dialog; every later call
   returns that handle, for the rest of the run. Filled without a lock. */
HWND CachedDlgItem(HWND* handle, bool* looked, HWND dialog, int id);

#endif
