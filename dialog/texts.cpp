/* Shift-JIS texts converted for the W calls. */
#include "dialog/texts.h"

/* Every text the tool shows fits: the longest is a label of 64 bytes, and a
   byte gives at most one UTF-16 unit. */
#define WIDE_TEXT_SIZE 128

/* The text in UTF-16 with its terminator: its length in units, or -1 when
   code page 932 can't convert it. */
static int FromShiftJis(const char* text, WCHAR* wide)
{
    return MultiByteToWideChar(932, 0, text, -1, wide, WIDE_TEXT_SIZE) - 1;
}

BOOL SetShiftJisText(HWND window, const char* text)
{
    WCHAR wide[WIDE_TEXT_SIZE];
    if (FromShiftJis(text, wide) < 0) return SetWindowTextA(window, text);
    return SetWindowTextW(window, wide);
}

BOOL InsertShiftJisMenuItem(HMENU menu, UINT position, BOOL byPosition, const MENUITEMINFOA* item)
{
    WCHAR wide[WIDE_TEXT_SIZE];
    int length = item->dwTypeData ? FromShiftJis(item->dwTypeData, wide) : 0;
    if (length < 0) return InsertMenuItemA(menu, position, byPosition, item);
    MENUITEMINFOW record;
    record.cbSize = item->cbSize;
    record.fMask = item->fMask;
    record.fType = item->fType;
    record.fState = item->fState;
    record.wID = item->wID;
    record.hSubMenu = item->hSubMenu;
    record.hbmpChecked = item->hbmpChecked;
    record.hbmpUnchecked = item->hbmpUnchecked;
    record.dwItemData = item->dwItemData;
    record.dwTypeData = item->dwTypeData ? wide : NULL;
    record.cch = item->dwTypeData ? (UINT)length : item->cch;
    record.hbmpItem = item->hbmpItem;
    return InsertMenuItemW(menu, position, byPosition, &record);
}
