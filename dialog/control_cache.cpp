/* The control handle caches of every operation that addresses a dialog control. */
#include "dialog/dialog.h"

HWND CachedDlgItem(HWND* handle, bool* looked, HWND dialog, int id)
{
    if (!*looked) {
        *handle = GetDlgItem(dialog, id);
        *looked = true;
    }
    return *handle;
}
