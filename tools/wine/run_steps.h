/* Steps shared by the drivers that make runs (check_worker, demo_run,
   bench_ticks): the run parameters written into the settings file before the
   tool starts, the stand-in pet registered, Start and Stop pressed, the pets
   counted and their paint counters read, and the tick rate measured.

   The drivers press the buttons by posting WM_COMMAND to the dialog, as a
   click on an enabled button does; the run state is read back from the
   buttons' WS_DISABLED bit, which is all the tool changes. */
#ifndef TOOLS_WINE_RUN_STEPS_H
#define TOOLS_WINE_RUN_STEPS_H

#include <math.h>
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

static inline BOOL ButtonEnabled(HWND dialog, int id)
{
    return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & WS_DISABLED) == 0;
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

/* Moves the speed slider as a drag of its thumb would, and waits until the
   label shows the new interval; that interval, or -1. */
static inline int SetSliderPosition(HWND dialog, int position)
{
    int expected = (int)pow(10.0, position / 333.0);
    SetSlider(dialog, position);
    /* A sent message would overtake the posted one: watch the label instead.
       The curve's own rounding may land one below at powers of ten. */
    double start = NowMs();
    int shown = ShownInterval(dialog);
    while (shown != expected && shown != expected - 1 && NowMs() - start < 3000) {
        Sleep(1);
        shown = ShownInterval(dialog);
    }
    if (shown != expected && shown != expected - 1) {
        Fail("slider %d: the label shows %d ms, expected about %d", position, shown, expected);
        return -1;
    }
    return shown;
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

/* One measured stretch of a run: the first pet's counter is watched until it
   has advanced `ticks` times, the others are read at both ends. */
typedef struct TickSample {
    double ms;             /* between the first and the last of the watched ticks */
    int ticks;             /* the first pet's ticks in that time */
    double intervalMs;     /* achieved: ms / ticks */
    double minRate;        /* paints per second of the slowest pet */
    double meanRate;       /* and over all pets */
    double processCpuMs;   /* the tool's CPU time over the stretch, when asked for */
} TickSample;

/* Wine's GetProcessTimes does not answer for another process (it reports
   the caller's own times), so a driver under Wine reads the tool's CPU time
   from Linux, through the Z: drive: the Unix process whose command line names
   the executable, and the sum of its threads' run time in /proc. */
static inline BOOL ReadSmallFile(const char *path, char *text, int size)
{
    FILE *f = fopen(path, "rb");
    if (f == NULL)
        return FALSE;
    size_t n = fread(text, 1, (size_t)size - 1, f);
    fclose(f);
    text[n] = '\0';
    for (size_t i = 0; i < n; i++)
        if (text[i] == '\0')
            text[i] = ' ';
    return TRUE;
}

/* The Unix pid of the Wine process started as this program (its argv[0],
   e.g. "Z:\\...\\KeloFastForward.exe"), or 0. */
static inline int UnixPidOf(const char *program)
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    size_t length = strlen(program);
    int pid = 0;
    do {
        int candidate = atoi(found.cFileName);
        if (candidate <= 0)
            continue;
        char path[MAX_PATH], line[2048];
        wsprintfA(path, "Z:\\proc\\%d\\cmdline", candidate);
        /* ReadSmallFile turns the separating NULs into spaces. */
        if (ReadSmallFile(path, line, sizeof line) && strlen(line) >= length &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line, (int)length, program, (int)length) == CSTR_EQUAL &&
            (line[length] == ' ' || line[length] == '\0'))
            pid = candidate;
    } while (pid == 0 && FindNextFileA(search, &found));
    FindClose(search);
    return pid;
}

/* CPU time of every thread of the Unix process so far, in ms, or -1. */
static inline double UnixProcessCpuMs(int pid)
{
    if (pid <= 0)
        return -1;
    char pattern[MAX_PATH];
    wsprintfA(pattern, "Z:\\proc\\%d\\task\\*", pid);
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE)
        return -1;
    double ns = 0;
    do {
        int tid = atoi(found.cFileName);
        if (tid <= 0)
            continue;
        char path[MAX_PATH], line[256];
        wsprintfA(path, "Z:\\proc\\%d\\task\\%d\\schedstat", pid, tid);
        if (ReadSmallFile(path, line, sizeof line))
            ns += atof(line); /* the first field: time on the CPU in ns */
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ns / 1e6;
}

/* Waits for the watched pet's counter to change from `from`; its new value,
   or -1 after timeoutMs. Polls every millisecond. */
static inline long NextTick(HWND pet, long from, double timeoutMs)
{
    double start = NowMs();
    for (;;) {
        long now = PetPaints(pet);
        if (now != from)
            return now;
        if (NowMs() - start > timeoutMs)
            return -1;
        Sleep(1);
    }
}

/* unixPid: the tool's Unix process (UnixPidOf), whose CPU time over the
   stretch goes into the sample; 0 for none. */
static inline BOOL MeasureTicks(const PetWindowList &pets, int ticks, double timeoutPerTickMs, int unixPid,
                                TickSample *sample)
{
    ZeroMemory(sample, sizeof *sample);
    if (pets.empty())
        return FALSE;
    /* Start on a tick edge so that the stretch holds whole intervals. */
    long first = NextTick(pets[0], PetPaints(pets[0]), timeoutPerTickMs);
    if (first < 0)
        return FALSE;
    double t0 = NowMs();
    double cpu0 = UnixProcessCpuMs(unixPid);
    std::vector<long> before(pets.size());
    for (size_t i = 0; i < pets.size(); i++)
        before[i] = PetPaints(pets[i]);
    long last = first;
    while (last - first < ticks) {
        last = NextTick(pets[0], last, timeoutPerTickMs);
        if (last < 0)
            return FALSE;
    }
    double t1 = NowMs();
    double cpu1 = UnixProcessCpuMs(unixPid);
    sample->ms = t1 - t0;
    sample->ticks = (int)(last - first);
    sample->intervalMs = sample->ms / sample->ticks;
    sample->minRate = 1e30;
    double sum = 0;
    for (size_t i = 0; i < pets.size(); i++) {
        long after = PetPaints(pets[i]);
        double rate = (after - before[i]) * 1000.0 / (NowMs() - t0);
        if (rate < sample->minRate)
            sample->minRate = rate;
        sum += rate;
    }
    sample->meanRate = sum / pets.size();
    sample->processCpuMs = cpu1 - cpu0;
    return TRUE;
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
