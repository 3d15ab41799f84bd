/* The enabled state of the run controls: the Start and Stop buttons and
   their system-menu entries. */
#include "app/run_controls.h"

#include "dialog/dialog.h"
#include "pet/worker.h"
#include "res/resource.h"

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
