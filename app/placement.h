/* Placing the dialog on the desktop at start-up. */
#ifndef APP_PLACEMENT_H
#define APP_PLACEMENT_H

#include "platform/platform.h"

/* Both keep the dialog's size and return true when MoveWindow succeeded. */
bool CenterOnDesktop(HWND dialog);
bool PlaceInsideDesktop(HWND dialog, int x, int y, BYTE repaint);

/* The dialog's outer rectangle in screen coordinates as it stands when not
   minimised, which is the place to store at close; false when it can't be
   had, leaving *rect as it was. */
bool RestoredWindowRect(HWND dialog, RECT* rect);

#endif
