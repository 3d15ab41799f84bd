/* Placeholder until the system menu lands. */
#include "app/sysmenu.h"

void RebuildSystemMenu(HWND dialog)
{
    (void)dialog;
}

void UpdateRunControls(void)
{
}
