/* The long soak, not in the default check run (about 3.5 minutes):
       KFF_CHECK_TIMEOUT=400 tools/wine/run-checks.sh soak_restarts
   With RestartMinutes 1 and the box ticked, the real exe restarts its 3 pets
   twice, a real minute apart: each time the old pet processes end and 3 new
   ones are listed. Then the pets of the third run are deaf to the exit
   command, so the third restart takes seconds to close them, and the dialog is
   closed while it does: the close still ends with exit code 0 and the
   settings saved. The tool's threads are reported before, during and after. */
#include <stdio.h>

#include "tools/wine/tool_control.h"

static bool SamePids(const std::set<DWORD>& a, const std::set<DWORD>& b)
{
    for (DWORD pid : a)
        if (b.count(pid)) return true;
    return false;
}

/* Waits until the listed pets are n windows of processes none of which is in old. */
static std::set<DWORD> WaitForNewPets(const std::set<DWORD>& old, size_t n, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        std::set<DWORD> now = PetWindowOwners();
        if (now.size() == n && !SamePids(now, old)) return now;
        if (GetTickCount() - start > timeoutMs) return std::set<DWORD>();
        Sleep(200);
    }
}

/* The pets' processes, held open so that their exit times can be read. */
static std::vector<HANDLE> HoldProcesses(const std::set<DWORD>& pids)
{
    std::vector<HANDLE> held;
    for (DWORD pid : pids) {
        HANDLE p = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
        if (p) held.push_back(p);
    }
    return held;
}
static void Release(std::vector<HANDLE>* held)
{
    for (HANDLE p : *held) CloseHandle(p);
    held->clear();
}
static ULONGLONG Ticks(FILETIME t) { return ((ULONGLONG)t.dwHighDateTime << 32) | t.dwLowDateTime; }
/* The earliest and the latest moment at which the held processes ended, in
   100 ns units; false if one of them is still running or can't be read. */
static bool ExitSpan(const std::vector<HANDLE>& held, ULONGLONG* first, ULONGLONG* last)
{
    *first = ~0ull;
    *last = 0;
    for (HANDLE p : held) {
        FILETIME created, exited, kernel, user;
        if (WaitForSingleObject(p, 0) != WAIT_OBJECT_0 || !GetProcessTimes(p, &created, &exited, &kernel, &user))
            return false;
        ULONGLONG t = Ticks(exited);
        if (t < *first) *first = t;
        if (t > *last) *last = t;
    }
    return !held.empty();
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args) || args.pet == NULL) {
        printf("usage: soak_restarts APP_EXE PET_EXE\n");
        return 2;
    }
    char dat[MAX_PATH], petDir[MAX_PATH];
    SettingsFileOf(args.app, dat);
    PetFolder(args.pet, petDir);
    KillAllPets();
    ClearStandInOptions();
    SetPetPath(petDir);
    DeleteFileA(dat);
    StoreSetting(dat, KEY_LAUNCH_COUNT, 3);
    StoreSetting(dat, KEY_RESTART_MINUTES, 1);
    StoreSetting(dat, KEY_RESTART_ENABLED, 1);
    StoreSetting(dat, KEY_UPDATE_SPEED, 333);

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.app, &pi)) return 1;
    HWND dialog = WaitForDialog(&pi, 20000);
    if (!dialog) return 1;
    WaitForIdle(dialog);
    ToolUsage before = UsageOf(pi.dwProcessId);
    /* A run's restart period is checked where the tool acts: the pets it
       closes end no sooner than a minute after the run began, and a run
       begins no sooner than the Start command, or the moment the last pet of
       the run before it ended, as the restart closes every pet first. */
    FILETIME startedAt;
    GetSystemTimeAsFileTime(&startedAt);
    ULONGLONG runBegan = Ticks(startedAt);
    DWORD last = GetTickCount();
    Command(dialog, IDC_START);
    if (!WaitRunState(dialog, true, 5000)) Fail("the run did not start");
    std::set<DWORD> pets = WaitForNewPets(std::set<DWORD>(), 3, 30000);
    if (pets.empty()) Fail("3 pets expected");
    std::vector<HANDLE> held = HoldProcesses(pets);
    ToolUsage during = UsageOf(pi.dwProcessId);

    for (int k = 1; k <= 2 && DriverFailures == 0; k++) {
        if (k == 2) SetStandInOption(KELOPET_IGNORE_EXIT, 1); /* the third run's pets */
        std::set<DWORD> next = WaitForNewPets(pets, 3, 120000);
        DWORD now = GetTickCount();
        Note("restart %d: 3 new pets seen %lu ms after the previous ones", k, (unsigned long)(now - last));
        if (next.empty()) Fail("restart %d did not come", k);
        ULONGLONG firstEnd = 0, lastEnd = 0;
        if (!ExitSpan(held, &firstEnd, &lastEnd)) {
            Fail("the exit times of the pets closed by restart %d can't be read", k);
        } else {
            Note("restart %d closed its first pet %llu ms after the run began", k,
                 (unsigned long long)((firstEnd - runBegan) / 10000));
            if (firstEnd < runBegan + 60 * 10000000ull) Fail("restart %d came early", k);
            runBegan = lastEnd;
        }
        Release(&held);
        held = HoldProcesses(next);
        for (DWORD pid : pets) {
            HANDLE p = OpenProcess(SYNCHRONIZE, FALSE, pid);
            if (p && WaitForSingleObject(p, 0) != WAIT_OBJECT_0) Fail("an old pet still runs after restart %d", k);
            if (p) CloseHandle(p);
        }
        if (PetProcesses().size() != 3) Fail("%u pet processes, 3 expected", (unsigned)PetProcesses().size());
        if (!ToolRunning(dialog)) Fail("no run after restart %d", k);
        pets = next;
        last = now;
    }
    ToolUsage after2 = UsageOf(pi.dwProcessId);
    Note("tool threads %d before, %d during the first run, %d after two restarts", before.threads, during.threads,
         after2.threads);
    if (after2.threads != during.threads) Fail("threads grew over the restarts");

    /* The third restart closes deaf pets, about 5 s each, ending each one
       that its exit command did not: the first of them ending shows that the
       restart is under way, with two to go. */
    {
        DWORD since = GetTickCount();
        while (DriverFailures == 0 && PetProcesses().size() == 3 && GetTickCount() - since < 120000) Sleep(50);
        if (PetProcesses().size() == 3) Fail("the third restart did not begin");
        Note("the third restart is closing the deaf pets %lu ms after the run's pets were seen; closing the dialog",
             (unsigned long)(GetTickCount() - last));
        SetSlider(dialog, 350);
        WaitForIdle(dialog);
        DWORD c0 = GetTickCount();
        CloseAndWait(dialog, &pi, 30000);
        Note("closed in %lu ms", (unsigned long)(GetTickCount() - c0));
        if (StoredSetting(dat, KEY_UPDATE_SPEED, -1) != 350) Fail("the speed set in this session was not saved");
        if (StoredSetting(dat, KEY_RESTART_MINUTES, -1) != 1) Fail("restart minutes not saved");
        if (StoredSetting(dat, KEY_LAUNCH_COUNT, -1) != 3) Fail("launch count not saved");
    }
    Release(&held);
    ReleaseProgram(&pi);
    KillAllPets();
    ClearStandInOptions();
    return DriverResult("soak_restarts");
}
