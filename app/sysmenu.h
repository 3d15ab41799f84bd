/* The reworked system menu. */
#ifndef APP_SYSMENU_H
#define APP_SYSMENU_H

#include "platform/platform.h"

/* Moves the standard entries ahead of Close into a popup on a separator and
   puts Start and Stop at the top. Once, during the start-up sequence. */
void RebuildSystemMenu(HWND dialog);

#endif
