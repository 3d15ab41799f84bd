/* The stand-in pet: our own small program with the pet program's contract.
   One top-level window of class "clasdesktop" and title "kelopet"; each
   WM_PAINT advances its animation one step; WM_COMMAND 105 ends its process.
   It builds as kelopet.exe in the win32 build and, on the host layer, as a
   simulated program started through KeloPetMain. */
#ifndef TOOLS_KELOPET_KELOPET_H
#define TOOLS_KELOPET_KELOPET_H

#include "pet/pet.h"

/* Private messages, answered with a count since the instance started:
   WM_PAINTs sent from outside (the fast-forward's paints), and animation steps
   of any origin (the sent paints plus the pet's own pace). */
#define KELOPET_MSG_PAINT_COUNT (WM_APP + 1)
#define KELOPET_MSG_STEP_COUNT (WM_APP + 2)

/* The pet's own pace: one repaint, so one step, every this many milliseconds. */
#define KELOPET_STEP_MS 250
#define KELOPET_WINDOW_SIZE 120

/* Test options, DWORD values under HKEY_CURRENT_USER, read as each instance
   starts; a missing value is 0. The tool never passes any argument. */
#define KELOPET_OPTIONS_KEY "Software\\KeloStandIn"
#define KELOPET_SHOW_DELAY_MS "ShowDelayMs"   /* wait this long before the window exists */
#define KELOPET_PAINT_DELAY_MS "PaintDelayMs" /* spend this long in every WM_PAINT */
#define KELOPET_HANG_IN_PAINT "HangInPaint"   /* nonzero: never return from the first WM_PAINT */
#define KELOPET_IGNORE_EXIT "IgnoreExit"      /* nonzero: WM_COMMAND 105 does nothing */

int KeloPetMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

#endif
