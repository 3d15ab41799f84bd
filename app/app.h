/* The main dialog: entry point, message routing, start-up and close sequences. */
#ifndef APP_APP_H
#define APP_APP_H

#include "dialog/dialog.h"

/* The program's entry: runs the main dialog and returns 0. */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL OnInitDialog(HWND dialog, WPARAM wParam, LPARAM lParam);
void OnClose(HWND dialog);
void OnCommand(HWND dialog, int id, HWND control, UINT code);
void OnSysCommand(HWND dialog, WPARAM command, int x, int y);
void OnHScroll(HWND dialog, HWND control, UINT code, int position);
void OnVScroll(HWND dialog, HWND control, UINT code, int position);

#endif
