/* UpdateSpeed: the trackbar position, 0 to 1000, and the tick interval it gives. */
#include <cmath>

#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "res/resource.h"
#include "settings/run_params.h"
#include "settings/settings_file.h"

#define UPDATE_SPEED_MIN 0
#define UPDATE_SPEED_MAX 1000
#define UPDATE_SPEED_DEFAULT 333
#define UPDATE_SPEED_LINE 10
#define UPDATE_SPEED_PAGE 100
#define UPDATE_INTERVAL_FORMAT "%d ms / \x89\xF1" /* "%d ms / 回" */
#define UPDATE_INTERVAL_LABEL_SIZE 64

static int UpdateSpeed = UPDATE_SPEED_DEFAULT;
static CRITICAL_SECTION UpdateSpeedLock;

static int GetUpdateSpeed(void)
{
    EnterCriticalSection(&UpdateSpeedLock);
    int speed = UpdateSpeed;
    LeaveCriticalSection(&UpdateSpeedLock);
    return speed;
}

/* trunc(2^(UpdateSpeed * log2(10) / 333)): ten times longer every 333 steps,
   1 ms at 0 to 100 and 1006 ms at 1000. The factor is computed in the steps
   the table of intervals was made with (log2(10) as ln 10 / ln 2, times the
   double nearest 1/333 written out) because at 333, 666 and 999 the result
   lies a hair above 10, 100 and 1000: the truncation keeps those only if
   every step rounds as the table's did. The volatile stores make each step
   a double on x87 too, whose extended precision would change those three. */
int GetUpdateInterval(void)
{
    static double factor;
    static bool factorComputed;
    if (!factorComputed) {
        volatile double ln10 = log(10.0);
        volatile double ln2 = log(2.0);
        volatile double log2of10 = ln10 / ln2;
        factor = log2of10 * 0.003003003003003003;
        factorComputed = true;
    }
    volatile double exponent = GetUpdateSpeed() * factor;
    volatile double ms = pow(2.0, exponent);
    return (int)ms;
}

static void SetUpdateSpeed(int speed)
{
    static HWND trackbar;
    static bool trackbarLooked;
    static HWND label;
    static bool labelLooked;

    if (speed > UPDATE_SPEED_MAX) speed = UPDATE_SPEED_MAX;
    if (speed < UPDATE_SPEED_MIN) speed = UPDATE_SPEED_MIN;
    EnterCriticalSection(&UpdateSpeedLock);
    UpdateSpeed = speed;
    LeaveCriticalSection(&UpdateSpeedLock);

    /* The thumb ends at the stored value whatever step the control took itself. */
    SendMessageA(CachedDlgItem(&trackbar, &trackbarLooked, GetMainDialog(), IDC_SPEED_SLIDER), TBM_SETPOS, TRUE, speed);

    char text[UPDATE_INTERVAL_LABEL_SIZE];
    wsprintfA(text, UPDATE_INTERVAL_FORMAT, GetUpdateInterval());
    SetShiftJisText(CachedDlgItem(&label, &labelLooked, GetMainDialog(), IDC_SPEED_LABEL), text);
}

/* The thumb back at the stored value, for a code that changes nothing: the
   control has already moved it by itself (to an end, for TB_TOP and TB_BOTTOM). */
static void ShowStoredSpeed(void)
{
    static HWND trackbar;
    static bool trackbarLooked;
    SendMessageA(CachedDlgItem(&trackbar, &trackbarLooked, GetMainDialog(), IDC_SPEED_SLIDER), TBM_SETPOS, TRUE,
                 GetUpdateSpeed());
}

void OnUpdateSpeedScroll(UINT code, int position)
{
    switch (code) {
    case TB_LINEUP: SetUpdateSpeed(GetUpdateSpeed() - UPDATE_SPEED_LINE); break;
    case TB_LINEDOWN: SetUpdateSpeed(GetUpdateSpeed() + UPDATE_SPEED_LINE); break;
    case TB_PAGEUP: SetUpdateSpeed(GetUpdateSpeed() - UPDATE_SPEED_PAGE); break;
    case TB_PAGEDOWN: SetUpdateSpeed(GetUpdateSpeed() + UPDATE_SPEED_PAGE); break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: SetUpdateSpeed(position); break;
    default: ShowStoredSpeed(); break;
    }
}

void LoadUpdateSpeed(HWND dialog)
{
    static HWND trackbar;
    static bool trackbarLooked;

    InitializeCriticalSection(&UpdateSpeedLock);
    HWND bar = CachedDlgItem(&trackbar, &trackbarLooked, dialog, IDC_SPEED_SLIDER);
    SendMessageA(bar, TBM_SETRANGEMIN, FALSE, UPDATE_SPEED_MIN);
    SendMessageA(bar, TBM_SETRANGEMAX, TRUE, UPDATE_SPEED_MAX);
    SetUpdateSpeed(ReadSetting(KEY_UPDATE_SPEED, UPDATE_SPEED_DEFAULT));
}

void SaveUpdateSpeed(void)
{
    WriteSetting(KEY_UPDATE_SPEED, GetUpdateSpeed());
    ReleaseParameterLock(&UpdateSpeedLock);
}
