/* The stand-in pet: our own small program with the pet program's contract,
   written here from that contract and not taken from the tool, so that a
   wrong name or command in the tool fails the tests instead of being
   mirrored. One top-level window of class "clasdesktop" and title
   "kelopet"; each WM_PAINT advances its animation one step; WM_COMMAND 105
   ends its process. It builds as kelopet.exe in the win32 build and, on the
   host layer, as a simulated program started through KeloPetMain. */
#ifndef TOOLS_KELOPET_KELOPET_H
#define TOOLS_KELOPET_KELOPET_H

#include "platform/platform.h"

#define KELOPET_CLASS "clasdesktop"
#define KELOPET_TITLE "kelopet"
#define KELOPET_CMD_EXIT 105

/* Private messages, answered with a count since the instance started:
   WM_PAINTs sent from outside (the fast-forward's paints), and animation steps
   of any origin (the sent paints plus the pet's own pace). */
#define KELOPET_MSG_PAINT_COUNT (WM_APP + 1)
#define KELOPET_MSG_STEP_COUNT (WM_APP + 2)
/* Answered with the moment of the sent paint numbered wParam (the first is
   1): microseconds of QueryPerformanceCounter since the instance started,
   or 0 when that paint is not among the last KELOPET_PAINT_TIMES. Paints
   are timed from them exactly, with no one looking at the pet meanwhile. */
#define KELOPET_MSG_PAINT_TIME (WM_APP + 3)
#define KELOPET_PAINT_TIMES 1024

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

/* What an instance reports, under the same key: as it enters the hang of
   HangInPaint it sets the DWORD value "Hung<process id>" (decimal) to 1, so a
   test can wait for the hang itself rather than guess it from a send that runs
   out, which a slow but healthy pet can miss too. */
#define KELOPET_HUNG_MARK_PREFIX "Hung"
/* And as each instance starts, it sets "Started<process id>.<tick count>" to
   1: a count of the pets started, however many are still alive. */
#define KELOPET_START_MARK_PREFIX "Started"

inline void KeloPetHungMarkName(DWORD processId, char name[32])
{
    wsprintfA(name, "%s%lu", KELOPET_HUNG_MARK_PREFIX, (unsigned long)processId);
}

/* True once the instance of this process id has entered its hang. */
inline bool KeloPetIsHung(DWORD processId)
{
    char name[32];
    KeloPetHungMarkName(processId, name);
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return false;
    DWORD value = 0, type = REG_NONE, bytes = sizeof value;
    bool hung = RegQueryValueExA(key, name, NULL, &type, (LPBYTE)&value, &bytes) == ERROR_SUCCESS &&
                type == REG_DWORD && value != 0;
    RegCloseKey(key);
    return hung;
}

int KeloPetMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

#endif
