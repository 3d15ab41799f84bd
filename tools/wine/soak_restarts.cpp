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
    DWORD t0 = GetTickCount();
    Command(dialog, IDC_START);
    if (!WaitRunState(dialog, true, 5000)) Fail("the run did not start");
    std::set<DWORD> pets = WaitForNewPets(std::set<DWORD>(), 3, 30000);
    if (pets.empty()) Fail("3 pets expected");
    ToolUsage during = UsageOf(pi.dwProcessId);

    DWORD last = t0;
    for (int k = 1; k <= 2 && DriverFailures == 0; k++) {
        if (k == 2) SetStandInOption(KELOPET_IGNORE_EXIT, 1); /* the third run's pets */
        std::set<DWORD> next = WaitForNewPets(pets, 3, 120000);
        DWORD now = GetTickCount();
        Note("restart %d: 3 new pets %lu ms after the previous run began", k, (unsigned long)(now - last));
        if (next.empty()) Fail("restart %d did not come", k);
        if (now - last < 60000) Fail("restart %d came early", k);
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

    /* The third restart closes deaf pets, about 5 s each: the pets stop being
       painted once it has begun. */
    /* The new run gathers its pets a few seconds after launching them, and
       the third restart is due a minute after it began. */
    while (GetTickCount() - last < 55000) Sleep(200);
    PetWindowList windows = PetWindows();
    if (!windows.empty()) {
        LRESULT seen = PetPaints(windows[0]);
        DWORD stillSince = GetTickCount();
        while (GetTickCount() - last < 120000) {
            Sleep(100);
            LRESULT now = PetPaints(windows[0]);
            if (now != seen) {
                seen = now;
                stillSince = GetTickCount();
            } else if (GetTickCount() - stillSince > 1000) {
                break;
            }
        }
        Note("the third restart is closing the deaf pets %lu ms after the run began; closing the dialog",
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
    ReleaseProgram(&pi);
    KillAllPets();
    ClearStandInOptions();
    return DriverResult("soak_restarts");
}
