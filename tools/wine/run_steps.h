/* Steps of the demo's run (demo_run): the run parameters written into the
   settings file before the tool starts, the stand-in pet registered, Start
   and Stop pressed, the pets counted and their paint counters read.

   The drivers press the buttons by posting WM_COMMAND to the dialog, as a
   click on an enabled button does; the run state is read back from the
   buttons' WS_DISABLED bit, which is all the tool changes. */
#ifndef TOOLS_WINE_RUN_STEPS_H
#define TOOLS_WINE_RUN_STEPS_H

#include <stdlib.h>

#include "tools/wine/tool_control.h"

/* Milliseconds from a fixed point, finer than GetTickCount. */
static inline double NowMs(void)
{
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1000.0 / (double)frequency.QuadPart;
}

/* Writes one parameter into the settings file that the tool at app will read. */
static inline BOOL StoreRunSetting(const char *app, const char *key, int value)
{
    char dat[MAX_PATH];
    SettingsFileOf(app, dat);
    if (!StoreSetting(dat, key, value)) {
        Fail("cannot write %s", dat);
        return FALSE;
    }
    return TRUE;
}

/* Names the stand-in's folder (with the trailing backslash) as the pet
   program's install folder, and clears its test options. */
static inline BOOL RegisterStandIn(const char *pet)
{
    if (pet == NULL || GetFileAttributesA(pet) == INVALID_FILE_ATTRIBUTES) {
        Fail("the stand-in pet %s does not exist", pet ? pet : "(none)");
        return FALSE;
    }
    char dir[MAX_PATH];
    PetFolder(pet, dir);
    ClearStandInOptions();
    if (!SetPetPath(dir)) {
        Fail("cannot write the pet path under HKCU\\%s", PET_REGISTRY_KEY);
        return FALSE;
    }
    return TRUE;
}

/* Waits until the Start button shows the wanted run state (greyed while a run
   is active); the time it took in ms, or -1 after timeoutMs. */
static inline double WaitForRunState(HWND dialog, BOOL running, DWORD timeoutMs)
{
    double start = NowMs();
    while (ToolRunning(dialog) != (running != FALSE)) {
        if (NowMs() - start > timeoutMs)
            return -1;
        Sleep(1);
    }
    return NowMs() - start;
}

/* The update interval in ms that the tool shows in its label ("%d ms / 回"). */
static inline int ShownInterval(HWND dialog)
{
    char text[64] = "";
    GetWindowTextA(GetDlgItem(dialog, IDC_SPEED_LABEL), text, sizeof text);
    return atoi(text);
}

/* Waits until n pet windows exist and each has had a paint from outside (the
   run fast-forwards it); the time it took in ms, or -1. */
static inline double WaitUntilPainted(size_t n, DWORD timeoutMs)
{
    double start = NowMs();
    for (;;) {
        PetWindowList pets = PetWindows();
        bool all = pets.size() >= n;
        for (size_t i = 0; all && i < pets.size(); i++)
            all = PetPaints(pets[i]) > 0;
        if (all)
            return NowMs() - start;
        if (NowMs() - start > timeoutMs)
            return -1;
        Sleep(5);
    }
}

/* The pets' own handling time for one tick: every pet sent reps WM_PAINTs in
   list order from here, as the worker sends them; ms per round over all pets.
   Only meaningful while no run sends paints at the same time. */
static inline double HandlingMs(const PetWindowList &pets, int reps)
{
    double start = NowMs();
    for (int r = 0; r < reps; r++)
        for (size_t i = 0; i < pets.size(); i++)
            SendMessageA(pets[i], WM_PAINT, 0, 0);
    return (NowMs() - start) / reps;
}

/* What every run driver does first: a 1 ms timer for its own waits, the
   stand-in registered as the pet program, no pet left from before, and the
   launch count and speed stored in the tool's settings file. */
static inline BOOL PrepareRun(const char *app, const char *pet, int pets, int speed)
{
    timeBeginPeriod(1);
    if (!RegisterStandIn(pet))
        return FALSE;
    KillAllPets();
    return StoreRunSetting(app, KEY_LAUNCH_COUNT, pets) && StoreRunSetting(app, KEY_UPDATE_SPEED, speed);
}

#endif
