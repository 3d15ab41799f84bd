/* Soak of the real exe: 100 stand-in pets fast-forwarded at 1 ms for a while,
   then 200 Start/Stop cycles with 10 pets. Reports the tool's threads
   (Toolhelp) and handles (GetProcessHandleCount) idle before, during a run,
   and idle after: no growth is allowed. Every pet process the tool started is
   still there with its window listed (a Stop closes no pet). */
#include <stdio.h>

#include "tools/wine/tool_control.h"

static DriverArgs Args;
static char Dat[MAX_PATH];

static void Report(const char* what, ToolUsage before, ToolUsage during, ToolUsage after)
{
    Note("%s: tool threads %d / %d running / %d after, handles %d / %d running / %d after", what, before.threads,
         during.threads, after.threads, before.handles, during.handles, after.handles);
    if (after.threads != before.threads) Fail("%s: threads grew", what);
    if (after.handles != before.handles) Fail("%s: handles grew", what);
    if (during.threads <= before.threads) Fail("%s: the run's worker was not seen", what);
}

/* The tool's usage once it is back to what it was idle: a stopped worker's
   thread and handle can take a moment to leave the lists after the Stop has
   seen the thread end. The usage at the bound, if it never gets there. */
static ToolUsage SettledUsage(DWORD pid, ToolUsage idle)
{
    DWORD start = GetTickCount();
    ToolUsage now = UsageOf(pid);
    while ((now.threads != idle.threads || now.handles != idle.handles) && GetTickCount() - start < 10000) {
        Sleep(20);
        now = UsageOf(pid);
    }
    return now;
}

static void ExpectPetsListed(size_t n)
{
    size_t processes = PetProcesses().size(), windows = PetWindows().size(), owners = PetWindowOwners().size();
    Note("  pet processes %u, windows %u, owned by %u processes", (unsigned)processes, (unsigned)windows,
         (unsigned)owners);
    if (processes != n || windows != n || owners != n) Fail("expected %u pets, each listed", (unsigned)n);
}

/* One tool session: start, body, close with exit code 0. */
static void Session(int count, int speed, void (*body)(HWND dialog, DWORD pid))
{
    DeleteFileA(Dat);
    StoreSetting(Dat, KEY_LAUNCH_COUNT, count);
    StoreSetting(Dat, KEY_UPDATE_SPEED, speed);
    PROCESS_INFORMATION pi;
    if (!LaunchProgram(Args.app, &pi)) return;
    HWND dialog = WaitForDialog(&pi, 20000);
    if (dialog) {
        WaitForIdle(dialog);
        body(dialog, pi.dwProcessId);
        CloseAndWait(dialog, &pi, 20000);
        if (StoredSetting(Dat, KEY_LAUNCH_COUNT, -1) != count) Fail("the launch count was not saved");
    }
    ReleaseProgram(&pi);
}

static void HundredPets(HWND dialog, DWORD pid)
{
    ToolUsage before = UsageOf(pid);
    DWORD t0 = GetTickCount();
    Command(dialog, IDC_START);
    if (!WaitRunState(dialog, true, 5000)) Fail("the run did not start");
    if (!WaitForPetCount(100, 90000)) {
        Fail("100 pet windows expected, %u seen", (unsigned)PetWindows().size());
        return;
    }
    Note("  100 pet windows after %lu ms", (unsigned long)(GetTickCount() - t0));
    if (!WaitAllPainted(30000)) Fail("not every pet was painted");
    Note("  all painted after %lu ms", (unsigned long)(GetTickCount() - t0));
    PetWindowList pets = PetWindows();
    std::vector<LRESULT> first;
    for (HWND pet : pets) first.push_back(PetPaints(pet));
    DWORD m0 = GetTickCount();
    Sleep(10000);
    ToolUsage during = UsageOf(pid);
    DWORD ms = GetTickCount() - m0;
    LRESULT least = -1, total = 0;
    for (size_t i = 0; i < pets.size(); i++) {
        LRESULT got = PetPaints(pets[i]) - first[i];
        total += got;
        if (least < 0 || got < least) least = got;
    }
    Note("  in %lu ms: fewest paints of one pet %ld, all pets %ld (%ld ticks/s)", (unsigned long)ms, (long)least,
         (long)total, (long)(total * 1000 / 100 / (ms ? ms : 1)));
    if (least <= 0) Fail("a pet was not painted");
    DWORD s0 = GetTickCount();
    Command(dialog, IDC_STOP);
    if (!WaitRunState(dialog, false, 10000)) Fail("the run did not stop");
    Note("  stopped in %lu ms", (unsigned long)(GetTickCount() - s0));
    Report("100 pets at 1 ms", before, during, SettledUsage(pid, before));
    ExpectPetsListed(100);
}

static void Cycles(HWND dialog, DWORD pid)
{
    ToolUsage before = UsageOf(pid), during = before;
    DWORD t0 = GetTickCount();
    for (int i = 0; i < 200; i++) {
        Command(dialog, IDC_START);
        if (!WaitRunState(dialog, true, 5000)) {
            Fail("cycle %d: the run did not start", i);
            return;
        }
        Sleep((DWORD)(i % 7) * 3);
        if (i == 1) during = UsageOf(pid);
        Command(dialog, IDC_STOP);
        if (!WaitRunState(dialog, false, 10000)) {
            Fail("cycle %d: the run did not stop", i);
            return;
        }
        if (i == 0 && !WaitForPetCount(10, 30000)) Fail("10 pet windows expected");
    }
    Note("  200 cycles in %lu ms", (unsigned long)(GetTickCount() - t0));
    Report("200 Start/Stop cycles with 10 pets", before, during, SettledUsage(pid, before));
    ExpectPetsListed(10);
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (!ParseDriverArgs(argc, argv, &Args) || Args.pet == NULL) {
        printf("usage: check_soak APP_EXE PET_EXE\n");
        return 2;
    }
    SettingsFileOf(Args.app, Dat);
    char petDir[MAX_PATH];
    PetFolder(Args.pet, petDir);
    KillAllPets();
    ClearStandInOptions();
    SetPetPath(petDir);
    /* Wine answers 0 for every process, this one included, where Windows
       counts: the handle figures then say nothing. */
    DWORD own = 0;
    GetProcessHandleCount(GetCurrentProcess(), &own);
    if (own == 0) Note("GetProcessHandleCount reports 0 handles even for this driver: handle counts unavailable here");

    Session(100, 0, HundredPets);
    KillAllPets();
    Session(10, 200, Cycles);
    KillAllPets();
    return DriverResult("check_soak");
}
