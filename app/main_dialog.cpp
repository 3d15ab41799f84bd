/* The main dialog: its procedure, the command and scroll routings, and the
   start-up and close sequences. */
#include "app/app.h"
#include "app/placement.h"
#include "app/run_controls.h"
#include "app/sysmenu.h"
#include "dialog/dialog.h"
#include "pet/layout.h"
#include "pet/worker.h"
#include "res/resource.h"
#include "settings/run_params.h"
#include "settings/settings_file.h"

#define POSITION_UNSET (-1)
/* How long the start-up's reads, and the close's writes, wait in all for a
   settings file that another copy of the tool holds; the session's end
   waits less, since its Stop comes after the saves and Windows gives the
   whole of it about 5 s. */
#define SETTINGS_WAIT_MS 2000
#define SESSION_END_SETTINGS_WAIT_MS 500

static void StartAction(void)
{
    StartFastForward();
    UpdateRunControls();
}

static void StopAction(void)
{
    StopFastForward();
    UpdateRunControls();
}

static void RestartAction(void)
{
    StopFastForward();
    StartFastForward();
    UpdateRunControls();
}

static BOOL OnInitDialog(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    (void)lParam;

    /* The large icon only: the caption takes its small one from it. */
    HINSTANCE instance = (HINSTANCE)(ULONG_PTR)GetWindowLongA(dialog, GWL_HINSTANCE);
    HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN));
    SendMessageA(dialog, WM_SETICON, ICON_BIG, (LPARAM)icon);

    BeginSettingsSequence(SETTINGS_WAIT_MS);
    int x = ReadSetting(KEY_POSITION_X, POSITION_UNSET);
    int y = ReadSetting(KEY_POSITION_Y, POSITION_UNSET);
    if (x == POSITION_UNSET && y == POSITION_UNSET) CenterOnDesktop(dialog);
    else PlaceInsideDesktop(dialog, x, y, TRUE);

    RebuildSystemMenu(dialog);
    LoadRestartSchedule();
    LoadUpdateSpeed(dialog);
    LoadLaunchCount();
    UpdateRunControls();
    /* TRUE: the platform focuses the first tab stop, the Start button. */
    return TRUE;
}

/* The position and the four parameters, in the order the start-up reads
   them. Every value is had before the settings file is taken, the check box's
   answer among them, so that no message goes out while another copy of the
   tool may be waiting for the file. */
static void SaveSettings(HWND dialog, DWORD waitMs)
{
    /* A failed read leaves "no position", so the next start centres. */
    RECT rect = {POSITION_UNSET, POSITION_UNSET, POSITION_UNSET, POSITION_UNSET};
    RestoredWindowRect(dialog, &rect);
    bool restartEnabled = GetRestartEnabled();

    BeginSettingsSequence(waitMs);
    bool taken = TakeSettingsFile();
    WriteSetting(KEY_POSITION_X, rect.left);
    WriteSetting(KEY_POSITION_Y, rect.top);
    SaveRestartSchedule(restartEnabled);
    SaveUpdateSpeed();
    SaveLaunchCount();
    GiveBackSettingsFile(taken);
}

/* The move loop of a drag of the caption (WM_ENTERSIZEMOVE to
   WM_EXITSIZEMOVE) is on. */
static bool InMoveLoop;

/* A menu the dialog has open (the system menu, opened from the keyboard)
   runs a loop of its own on this thread, which EndDialog does not end: the
   dialog would be hidden and the process left running until the menu closed.
   So the menu is cancelled first. A drag's move loop is another: Windows
   ends it as the capture goes, which WM_CANCELMODE does, Wine only on a
   key or the button's release, so Escape is posted for it (the place it
   puts back has been saved already). It comes before the wake-up that
   EndDialog posts, which is then left for the dialog's own loop. */
static void EndMainDialog(HWND dialog)
{
    SendMessageA(dialog, WM_CANCELMODE, 0, 0);
    if (InMoveLoop) PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    EndDialog(dialog, 0);
}

/* Once only: its saves delete the parameters' locks. A WM_CLOSE sent after
   the session's end, before the dialog has gone, finds it done. */
static bool Closed;

void OnClose(HWND dialog)
{
    if (Closed) return;
    Closed = true;

    /* Sent, not posted: the run has stopped before anything is saved. */
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_STOP, 0), 0);
    /* A worker that outlived the stop's wait may still read the parameters. */
    KeepParameterLocks(IsFastForwardRunning());
    SaveSettings(dialog, SETTINGS_WAIT_MS);
    EndMainDialog(dialog);
}

/* The session's end: Windows gives the handler about 5 s and then ends the
   process, and the stop alone may wait that long for a worker held by slow
   or hung pets. So the settings are saved first, with the values and in the
   order of the close, and the run is stopped after. A worker still runs
   while they are saved, so the parameters' locks stay. */
static void OnEndSession(HWND dialog)
{
    if (Closed) return;
    Closed = true;

    KeepParameterLocks(IsFastForwardRunning());
    SaveSettings(dialog, SESSION_END_SETTINGS_WAIT_MS);
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_STOP, 0), 0);
    EndMainDialog(dialog);
}

/* The identifier alone decides; the notification code and the control are
   not looked at. The check box, IDOK and IDCANCEL fall through. */
static void OnCommand(HWND dialog, int id, HWND control, UINT code)
{
    (void)dialog;
    (void)control;
    (void)code;
    switch (id) {
    case IDC_STOP: StopAction(); break;
    case IDC_START: StartAction(); break;
    case IDC_LAYOUT: ToggleLayout(); break;
    case IDM_RESTART: RestartAction(); break;
    }
}

/* The whole wParam, low four bits included, so SC_ commands never match. */
static void OnSysCommand(HWND dialog, WPARAM command, int x, int y)
{
    (void)dialog;
    (void)x;
    (void)y;
    switch (command) {
    case IDC_STOP: StopAction(); break;
    case IDC_START: StartAction(); break;
    }
}

static void OnHScroll(HWND dialog, HWND control, UINT code, int position)
{
    static HWND slider;
    static bool sliderLooked;
    if (control == CachedDlgItem(&slider, &sliderLooked, dialog, IDC_SPEED_SLIDER)) OnUpdateSpeedScroll(code, position);
}

static void OnVScroll(HWND dialog, HWND control, UINT code, int position)
{
    static HWND countBar;
    static bool countBarLooked;
    static HWND minutesBar;
    static bool minutesBarLooked;
    (void)position;
    /* Both are looked up before either is compared, the count bar first: a
       lookup inside the comparison would skip the minutes bar's whenever the
       count bar matched, and the first call's platform calls would then
       depend on which bar the user scrolled. */
    HWND count = CachedDlgItem(&countBar, &countBarLooked, dialog, IDC_COUNT_SPIN);
    HWND minutes = CachedDlgItem(&minutesBar, &minutesBarLooked, dialog, IDC_MINUTES_SPIN);
    if (control == count) OnLaunchCountScroll(code);
    else if (control == minutes) OnRestartMinutesScroll(code);
}

/* Every message but WM_INITDIALOG returns FALSE, WM_SYSCOMMAND included, so
   the platform's default handling sees every system command. */
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: SetMainDialog(dialog); return OnInitDialog(dialog, wParam, lParam);
    case WM_CLOSE: OnClose(dialog); return FALSE;
    case WM_ENDSESSION:
        /* The session ends once this returns, and no WM_CLOSE comes: the
           settings are saved and the run stopped here. The saves delete the
           parameters' locks, so the dialog ends with them rather than handle
           input without them. WM_QUERYENDSESSION is left to the default
           handling, which agrees. */
        if (wParam) OnEndSession(dialog);
        return FALSE;
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), (HWND)lParam, HIWORD(wParam)); return FALSE;
    case WM_ENTERSIZEMOVE: InMoveLoop = true; return FALSE;
    case WM_EXITSIZEMOVE: InMoveLoop = false; return FALSE;
    case WM_FASTFORWARD_ENDED:
        /* A worker that outlived a Stop's wait has ended: the Stop is made
           again, and finds it ended, unless a later Stop already did. */
        if (!Closed && IsHeldRun(wParam)) StopAction();
        return FALSE;
    case WM_SYSCOMMAND: OnSysCommand(dialog, wParam, (short)LOWORD(lParam), (short)HIWORD(lParam)); return FALSE;
    case WM_HSCROLL: OnHScroll(dialog, (HWND)lParam, LOWORD(wParam), (short)HIWORD(wParam)); return FALSE;
    case WM_VSCROLL: OnVScroll(dialog, (HWND)lParam, LOWORD(wParam), (short)HIWORD(wParam)); return FALSE;
    }
    return FALSE;
}
