/* The texts the tool shows: Shift-JIS bytes, set on the Unicode dialog and
   its system menu through the W calls, converted from code page 932, so that
   they read the same on a Windows whose ANSI code page is another. Where the
   system can't convert code page 932 (it lacks the table), the A call takes
   the bytes as they stand. Depends on the platform header only. */
#ifndef DIALOG_TEXTS_H
#define DIALOG_TEXTS_H

#include "platform/platform.h"

/* SetWindowTextW of the text converted, or SetWindowTextA of its bytes. */
BOOL SetShiftJisText(HWND window, const char* text);

/* InsertMenuItemW of the record with its dwTypeData converted (cch then
   counts the UTF-16 units), or InsertMenuItemA of the record as it is. The
   record's cbSize and every other member pass unchanged. */
BOOL InsertShiftJisMenuItem(HMENU menu, UINT position, BOOL byPosition, const MENUITEMINFOA* item);

#endif
