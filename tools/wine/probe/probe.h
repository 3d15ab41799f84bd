/* The probe build of the tool: the real dialog and code, plus a thread of ours
   inside the process that reads what can't be read from outside. Under Wine
   GetSystemMenu of another process's window gives NULL, so a driver asks the
   probe instead.

   The probe keeps a report in the named shared memory PROBE_REPORT_NAME. A
   driver finds the probe's window (class PROBE_WINDOW_CLASS, on the probe's
   own thread) and sends it PROBE_MSG_REFRESH; once answered (nonzero), the
   report holds the state of that moment.

   A message sent to the dialog from outside is handled ahead of the ones
   posted to it, so a sent message can't tell that a posted command is done.
   A driver posts WM_NULL with wParam PROBE_MARKER and a sequence number
   instead: the probe notes the number as the dialog's loop takes it out of the
   queue, after everything posted before it. */
#ifndef TOOLS_WINE_PROBE_PROBE_H
#define TOOLS_WINE_PROBE_PROBE_H

#include "platform/platform.h"

#define PROBE_EXE_NAME "KeloFastForwardProbe.exe"
#define PROBE_REPORT_NAME "KeloFastForwardProbeReport"
#define PROBE_WINDOW_CLASS "KeloFastForwardProbe"
#define PROBE_MSG_REFRESH (WM_APP + 40)
#define PROBE_MARKER 0x4B464650 /* wParam of the marker WM_NULL */

#define PROBE_MAX_ITEMS 24
#define PROBE_TEXT_SIZE 64

typedef struct ProbeItem {
    UINT itemId;                 /* GetMenuItemID: the stored id, -1 for an item with a submenu */
    UINT wID;                    /* GetMenuItemInfoW MIIM_ID */
    UINT fType;                  /* MIIM_FTYPE */
    UINT fState;                 /* MIIM_STATE */
    UINT menuState;              /* GetMenuState by position */
    int hasSubmenu;              /* MIIM_SUBMENU gave a handle */
    WCHAR text[PROBE_TEXT_SIZE]; /* MIIM_STRING, in UTF-16 as the menu keeps it */
} ProbeItem;

typedef struct ProbeMenu {
    int valid; /* the menu handle was there */
    int count; /* GetMenuItemCount; items beyond PROBE_MAX_ITEMS are not listed */
    ProbeItem items[PROBE_MAX_ITEMS];
} ProbeMenu;

typedef struct ProbeReport {
    LONG refreshes;   /* how many PROBE_MSG_REFRESH were answered */
    LONG markerSeen;  /* lParam of the last marker the dialog's loop took */
    LONG runCommands; /* WM_SYSCOMMAND IDC_START or IDC_STOP that reached the
                           dialog, posted (as the menu UI does) or sent */
    DWORD dialog;     /* the main dialog's handle, as a number */
    int running;      /* IsFastForwardRunning() */
    DWORD startStyle; /* GWL_STYLE of IDC_START */
    DWORD stopStyle;  /* GWL_STYLE of IDC_STOP */
    /* The system menu as the platform made it, read as WM_INITDIALOG reached
       the dialog, before the tool's start-up sequence changed anything. */
    ProbeMenu platformMenu;
    ProbeMenu systemMenu; /* top level, now */
    ProbeMenu popup;      /* the submenu of the first top-level item that has one */
    int popupPosition;    /* its position, -1 when none */
    LONG boxQuestions;    /* BM_GETCHECK sent to the restart check box */
} ProbeReport;

#endif
