/* The main dialog procedure. (Routing and sequences: to be filled in.) */
#include "app/app.h"

static HWND MainDialog;

HWND GetMainDialog(void)
{
    return MainDialog;
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;
    switch (msg) {
    case WM_INITDIALOG:
        MainDialog = dialog;
        return TRUE;
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return FALSE;
    }
    return FALSE;
}
