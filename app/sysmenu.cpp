/* The reworked system menu and the run-state controls. */
#include "app/sysmenu.h"

#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "pet/worker.h"
#include "res/resource.h"

/* The record as Windows before 2000 knew it: without hbmpItem. */
#define MENU_ITEM_RECORD_SIZE 44

static char DummyText[] = "DummyItem";
static char StartText[] = "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x5E\x81\x5B\x83\x67"; /* 高速化スタート */
static char StopText[] = "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x67\x83\x62\x83\x76";  /* 高速化ストップ */

static void ClearRecord(MENUITEMINFOA* item)
{
    memset(item, 0, sizeof(*item));
    item->cbSize = MENU_ITEM_RECORD_SIZE;
}

void RebuildSystemMenu(HWND dialog)
{
    HMENU systemMenu = GetSystemMenu(dialog, FALSE);
    HMENU popup = CreatePopupMenu();

    MENUITEMINFOA item;
    ClearRecord(&item);
    item.fMask = MIIM_ID | MIIM_TYPE;
    item.fType = MFT_STRING;
    item.dwTypeData = DummyText;
    item.cch = (UINT)lstrlenA(DummyText);

    /* Everything ahead of Close moves into the popup, newest at its top; an
       entry that opens a submenu goes with its submenu. */
    for (;;) {
        if (GetMenuItemCount(systemMenu) <= 0) break;
        UINT id = GetMenuItemID(systemMenu, 0);
        if (id == SC_CLOSE) break;
        DeleteMenu(systemMenu, 0, MF_BYPOSITION);
        if (id != (UINT)-1) {
            item.wID = id;
            InsertShiftJisMenuItem(popup, 0, TRUE, &item);
        }
    }

    item.fMask = MIIM_SUBMENU | MIIM_TYPE;
    item.fType = MFT_SEPARATOR;
    item.hSubMenu = popup;
    InsertShiftJisMenuItem(systemMenu, 0, TRUE, &item);

    ClearRecord(&item);
    item.fMask = MIIM_ID | MIIM_TYPE;
    item.fType = MFT_STRING;
    item.wID = IDC_START;
    item.dwTypeData = StartText;
    item.cch = (UINT)lstrlenA(StartText);
    InsertShiftJisMenuItem(systemMenu, 0, TRUE, &item);

    item.wID = IDC_STOP;
    item.dwTypeData = StopText;
    item.cch = (UINT)lstrlenA(StopText);
    InsertShiftJisMenuItem(systemMenu, 1, TRUE, &item);

    DrawMenuBar(dialog);
}

static LONG WithDisabled(LONG style, bool disabled)
{
    return disabled ? (style | WS_DISABLED) : (style & ~(LONG)WS_DISABLED);
}

void UpdateRunControls(void)
{
    static HWND start;
    static bool startLooked;
    static HWND stop;
    static bool stopLooked;
    /* Both looked up on the first call, Start first. */
    HWND startButton = CachedDlgItem(&start, &startLooked, GetMainDialog(), IDC_START);
    HWND stopButton = CachedDlgItem(&stop, &stopLooked, GetMainDialog(), IDC_STOP);
    LONG startStyle = GetWindowLongA(startButton, GWL_STYLE);
    LONG stopStyle = GetWindowLongA(stopButton, GWL_STYLE);
    HMENU systemMenu = GetSystemMenu(GetMainDialog(), FALSE);
    bool running = IsFastForwardRunning();

    /* Only the style bit: no EnableWindow, so the buttons get no WM_ENABLE
       and the repaint below is what shows the change. */
    SetWindowLongA(startButton, GWL_STYLE, WithDisabled(startStyle, running));
    SetWindowLongA(stopButton, GWL_STYLE, WithDisabled(stopStyle, !running));
    EnableMenuItem(systemMenu, IDC_START, MF_BYCOMMAND | (running ? MF_GRAYED : MF_ENABLED));
    EnableMenuItem(systemMenu, IDC_STOP, MF_BYCOMMAND | (running ? MF_ENABLED : MF_GRAYED));

    InvalidateRect(startButton, NULL, TRUE);
    InvalidateRect(stopButton, NULL, TRUE);
}
