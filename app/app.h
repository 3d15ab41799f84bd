/* The main dialog: entry point, message routing, start-up and close sequences. */
#ifndef APP_APP_H
#define APP_APP_H

#include "platform/platform.h"

/* The program's entry: runs the main dialog and returns 0. */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
/* The close sequence; once only, however often it is asked for. */
void OnClose(HWND dialog);

#endif
