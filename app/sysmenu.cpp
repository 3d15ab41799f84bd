/* The reworked system menu. */
#include "app/sysmenu.h"

#include "dialog/texts.h"
#include "res/resource.h"

/* The record without its last member, hbmpItem, which no entry here uses;
   every Windows takes the shorter record. */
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
