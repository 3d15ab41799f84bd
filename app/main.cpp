/* The program's entry: runs the main dialog and returns 0. */
#include "app/app.h"
#include "res/resource.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;

    /* The dialog template names the trackbar class, which comctl32 registers
       only once the bar classes are initialised. */
    INITCOMMONCONTROLSEX icc;
    icc.dwSize = sizeof(icc);
    icc.dwICC = ICC_BAR_CLASSES;
    InitCommonControlsEx(&icc);

    /* A Unicode dialog: its windows keep the template's UTF-16 texts, which
       an ANSI one would get through the ANSI code page, '?' for every
       Japanese character on a system whose code page is not 932. */
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN), NULL, MainDialogProc, 0);
    return 0;
}
