/* The main dialog's handle, written once on the dialog thread before any
   worker exists and only read afterwards. */
#include "dialog/dialog.h"

static HWND MainDialog;

HWND GetMainDialog(void)
{
    return MainDialog;
}

void SetMainDialog(HWND dialog)
{
    MainDialog = dialog;
}
