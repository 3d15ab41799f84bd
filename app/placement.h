/* Placing the dialog on the desktop at start-up. */
#ifndef APP_PLACEMENT_H
#define APP_PLACEMENT_H

#include "platform/platform.h"

/* Both keep the dialog's size and return true when MoveWindow succeeded. */
bool CenterOnDesktop(HWND dialog);
bool PlaceInsideDesktop(HWND dialog, int x, int y, BYTE repaint);

#endif
