/* The main dialog: entry point, message routing, start-up and close sequences. */
#ifndef APP_APP_H
#define APP_APP_H

#include "platform/platform.h"

/* The main dialog's handle: null until WM_INITDIALOG, then fixed for the run. */
HWND GetMainDialog(void);

/* Control handle cache: an operation keeps one (handle, looked) pair per control
   it addresses. The first call looks the control up in dialog; every later call
   returns that handle, for the rest of the run. Filled without a lock. */
HWND CachedDlgItem(HWND* handle, bool* looked, HWND dialog, int id);

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL OnInitDialog(HWND dialog, WPARAM wParam, LPARAM lParam);
void OnClose(HWND dialog);
void OnCommand(HWND dialog, int id, HWND control, UINT code);
void OnSysCommand(HWND dialog, WPARAM command, int x, int y);
void OnHScroll(HWND dialog, HWND control, UINT code, int position);
void OnVScroll(HWND dialog, HWND control, UINT code, int position);

#endif
