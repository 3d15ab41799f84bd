/* LaunchCount: how many pets a run launches, 1 to 100, set with its spin bar. */
#include "dialog/dialog.h"
#include "dialog/texts.h"
#include "res/resource.h"
#include "settings/run_params.h"
#include "settings/settings_file.h"

#define LAUNCH_COUNT_MIN 1
#define LAUNCH_COUNT_MAX 100
#define LAUNCH_COUNT_DEFAULT 5
#define LAUNCH_COUNT_FORMAT "%d \x8C\xC2" /* "%d 個" */
// The longest text, "100 個", takes 7 bytes with its terminator, as the count is clamped before it
// is formatted.
#define LAUNCH_COUNT_LABEL_SIZE 16

static int LaunchCount = LAUNCH_COUNT_DEFAULT;
static CRITICAL_SECTION LaunchCountLock;

int GetLaunchCount(void)
{
    EnterCriticalSection(&LaunchCountLock);
    int count = LaunchCount;
    LeaveCriticalSection(&LaunchCountLock);
    return count;
}

// Clamps before storing, so callers may pass a value out of range: a step up from 100 arrives as
// 101 and stores 100 again.
static void SetLaunchCount(int count)
{
    static HWND label;
    static bool labelLooked;

    if (count > LAUNCH_COUNT_MAX) count = LAUNCH_COUNT_MAX;
    if (count < LAUNCH_COUNT_MIN) count = LAUNCH_COUNT_MIN;
    EnterCriticalSection(&LaunchCountLock);
    LaunchCount = count;
    // Released before the label is set, so a thread reading the count never waits on a window
    // call.
    LeaveCriticalSection(&LaunchCountLock);

    char text[LAUNCH_COUNT_LABEL_SIZE];
    wsprintfA(text, LAUNCH_COUNT_FORMAT, GetLaunchCount());
    SetShiftJisText(CachedDlgItem(&label, &labelLooked, GetMainDialog(), IDC_COUNT_LABEL), text);
}

/* The dialog thread is the only writer, so it reads the value without the lock. */
void OnLaunchCountScroll(UINT code)
{
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: SetLaunchCount(LaunchCount + 1); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: SetLaunchCount(LaunchCount - 1); break;
    }
}

void LoadLaunchCount(void)
{
    // Must come first, since SetLaunchCount and GetLaunchCount both enter this lock. A stored 500
    // is then clamped to 100.
    InitializeCriticalSection(&LaunchCountLock);
    SetLaunchCount(ReadSetting(KEY_LAUNCH_COUNT, LAUNCH_COUNT_DEFAULT));
}

void SaveLaunchCount(void)
{
    // Reads the count through the lock, so it has to precede the release, which may delete that
    // lock.
    WriteSetting(KEY_LAUNCH_COUNT, GetLaunchCount());
    ReleaseParameterLock(&LaunchCountLock);
}
