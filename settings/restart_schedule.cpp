/* The restart schedule: RestartMinutes (1 to 300, set with its spin bar) and
   RestartEnabled, which lives only in its automatic check box. */
#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "res/resource.h"
#include "settings/run_params.h"
#include "settings/settings_file.h"

#define RESTART_MINUTES_MIN 1
#define RESTART_MINUTES_MAX 300
#define RESTART_MINUTES_DEFAULT 30
#define RESTART_ENABLED_DEFAULT 1
#define RESTART_MINUTES_FORMAT "%d \x95\xAA" /* "%d 分" */
#define RESTART_MINUTES_LABEL_SIZE 16

static int RestartMinutes = RESTART_MINUTES_DEFAULT;
static CRITICAL_SECTION RestartMinutesLock;

int GetRestartMinutes(void)
{
    EnterCriticalSection(&RestartMinutesLock);
    int minutes = RestartMinutes;
    LeaveCriticalSection(&RestartMinutesLock);
    return minutes;
}

static void SetRestartMinutes(int minutes)
{
    static HWND label;
    static bool labelLooked;

    if (minutes > RESTART_MINUTES_MAX) minutes = RESTART_MINUTES_MAX;
    if (minutes < RESTART_MINUTES_MIN) minutes = RESTART_MINUTES_MIN;
    EnterCriticalSection(&RestartMinutesLock);
    RestartMinutes = minutes;
    LeaveCriticalSection(&RestartMinutesLock);

    char text[RESTART_MINUTES_LABEL_SIZE];
    wsprintfA(text, RESTART_MINUTES_FORMAT, GetRestartMinutes());
    SetShiftJisText(CachedDlgItem(&label, &labelLooked, GetMainDialog(), IDC_MINUTES_LABEL), text);
}

/* The dialog thread's own read: the send is a direct call there. */
bool GetRestartEnabled(void)
{
    static HWND box;
    static bool boxLooked;
    return SendMessageA(CachedDlgItem(&box, &boxLooked, GetMainDialog(), IDC_RESTART_CHECK), BM_GETCHECK, 0, 0) ==
           BST_CHECKED;
}

/* The worker's question, answered by the dialog thread, which answers nothing
   while it waits for the worker in a Stop: so the send is bounded, and a
   question left unanswered counts as a clear box. */
bool AskRestartEnabled(DWORD timeoutMs)
{
    static HWND box;
    static bool boxLooked;
    DWORD_PTR answer = BST_UNCHECKED;
    if (!SendMessageTimeoutA(CachedDlgItem(&box, &boxLooked, GetMainDialog(), IDC_RESTART_CHECK), BM_GETCHECK, 0, 0,
                             SMTO_NORMAL, timeoutMs, &answer))
        return false;
    return answer == BST_CHECKED;
}

static void SetRestartEnabled(bool enabled)
{
    static HWND box;
    static bool boxLooked;
    SendMessageA(CachedDlgItem(&box, &boxLooked, GetMainDialog(), IDC_RESTART_CHECK), BM_SETCHECK,
                 enabled ? BST_CHECKED : BST_UNCHECKED, 0);
}

/* The dialog thread is the only writer, so it reads the value without the lock. */
void OnRestartMinutesScroll(UINT code)
{
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: SetRestartMinutes(RestartMinutes + 1); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: SetRestartMinutes(RestartMinutes - 1); break;
    }
}

void LoadRestartSchedule(void)
{
    InitializeCriticalSection(&RestartMinutesLock);
    /* Both keys are read before either value is applied. */
    int minutes = ReadSetting(KEY_RESTART_MINUTES, RESTART_MINUTES_DEFAULT);
    int enabled = ReadSetting(KEY_RESTART_ENABLED, RESTART_ENABLED_DEFAULT);
    SetRestartMinutes(minutes);
    SetRestartEnabled(enabled != 0);
}

void SaveRestartSchedule(bool enabled)
{
    WriteSetting(KEY_RESTART_MINUTES, GetRestartMinutes());
    WriteSetting(KEY_RESTART_ENABLED, enabled ? 1 : 0);
    ReleaseParameterLock(&RestartMinutesLock);
}
