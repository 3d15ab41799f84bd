/* Wine check of the fast-forward worker with the stand-in pet, driven from
   outside as a user drives it:
   - Start launches LaunchCount pets and fast-forwards every one of them;
   - each pet's paints come at about 1000 / (interval + handling) a second;
   - Start during the run launches nothing, Stop ends the run well within its
     5 s bound and leaves the pets running;
   - Start with pets running launches nothing and gathers them at once;
   - closing every pet by hand ends the run by itself.

   Run as: check_worker.exe APP_EXE PET_EXE */
#include "tools/wine/run_steps.h"

#define PETS 3
#define SPEED_10MS 333
#define MEASURED_TICKS 150 /* 1.5 s at 10 ms */
/* Timing under Wine varies with the machine's load: a loose floor. */
#define MIN_RATE_SHARE 0.5
#define STOP_BOUND_MS 2000
#define SELF_STOP_BOUND_MS 3000

static void ExpectPets(int processes, const char *when)
{
    int counted = (int)PetProcesses().size();
    size_t windows = PetWindows().size();
    Note("%s: %d pet processes, %u pet windows", when, counted, (unsigned)windows);
    if (counted != processes || windows != (size_t)processes)
        Fail("%s: %d processes and %u windows, expected %d of each", when, counted, (unsigned)windows, processes);
}

static void CheckRates(const PetWindowList &pets, double handlingMs, int interval)
{
    TickSample s;
    if (!MeasureTicks(pets, MEASURED_TICKS, 2000, 0, &s)) {
        Fail("the first pet's paint counter stopped moving");
        return;
    }
    double ideal = 1000.0 / (interval + handlingMs);
    Note("interval %d ms, handling %.3f ms per tick: ideal %.1f paints/s; measured %.1f/s (slowest pet %.1f/s), "
         "%.3f ms per tick; ratio %.2f",
         interval, handlingMs, ideal, s.meanRate, s.minRate, s.intervalMs, s.minRate / ideal);
    if (s.minRate < MIN_RATE_SHARE * ideal)
        Fail("the slowest pet got %.1f paints/s, less than %.0f%% of %.1f", s.minRate, MIN_RATE_SHARE * 100, ideal);
    if (s.meanRate > 1.1 * 1000.0 / interval)
        Fail("%.1f paints/s is faster than one per interval", s.meanRate);
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args)) {
        printf("usage: check_worker.exe APP_EXE PET_EXE\n");
        return 2;
    }
    if (!CheckCodePage() || !PrepareRun(args.app, args.pet, PETS, SPEED_10MS))
        return DriverResult("check_worker");

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.app, &pi))
        return DriverResult("check_worker");
    HWND dialog = WaitForDialog(&pi, 15000);
    if (dialog == NULL) {
        ReleaseProgram(&pi);
        return DriverResult("check_worker");
    }
    int interval = ShownInterval(dialog);
    Note("label interval: %d ms", interval);
    if (interval != 10)
        Fail("UpdateSpeed %d shows %d ms, expected 10", SPEED_10MS, interval);
    if (!ButtonEnabled(dialog, IDC_START) || ButtonEnabled(dialog, IDC_STOP))
        Fail("idle: Start should be enabled and Stop greyed");

    /* Start launches and gathers. */
    Command(dialog, IDC_START);
    if (WaitForRunState(dialog, TRUE, 2000) < 0)
        Fail("Start was not greyed after Start");
    if (!ButtonEnabled(dialog, IDC_STOP))
        Fail("Stop is not enabled during the run");
    double gathered = WaitUntilPainted(PETS, 20000);
    Note("Start to every pet fast-forwarded: %.0f ms", gathered);
    if (gathered < 0)
        Fail("the %d pets were not all painted within 20 s", PETS);
    ExpectPets(PETS, "after Start");
    PetWindowList pets = PetWindows();
    CheckRates(pets, 0, interval);

    /* A second Start during the run is refused. */
    Command(dialog, IDC_START);
    Sleep(1000);
    ExpectPets(PETS, "after Start during the run");

    double stopped = (Command(dialog, IDC_STOP), WaitForRunState(dialog, FALSE, 6000));
    Note("Stop to Start enabled: %.0f ms", stopped);
    if (stopped < 0 || stopped > STOP_BOUND_MS)
        Fail("Stop took %.0f ms, bound %d", stopped, STOP_BOUND_MS);
    if (ButtonEnabled(dialog, IDC_STOP))
        Fail("Stop still enabled after Stop");
    ExpectPets(PETS, "after Stop (pets keep running)");
    std::vector<long> idle(pets.size());
    for (size_t i = 0; i < pets.size(); i++)
        idle[i] = PetPaints(pets[i]);
    Sleep(300);
    for (size_t i = 0; i < pets.size(); i++)
        if (PetPaints(pets[i]) != idle[i])
            Fail("pet %u still gets paints after Stop", (unsigned)i);

    /* The pets' own handling time, measured while nothing else paints them. */
    double handling = HandlingMs(pets, 200);
    Note("handling time of %d pets: %.3f ms per tick (SendMessage WM_PAINT round trips)", PETS, handling);

    /* Start with pets running: nothing launched, all gathered at once. */
    for (size_t i = 0; i < pets.size(); i++)
        idle[i] = PetPaints(pets[i]);
    double restart = NowMs();
    Command(dialog, IDC_START);
    bool all = false;
    while (!all && NowMs() - restart < 2000) {
        all = true;
        for (size_t i = 0; i < pets.size(); i++)
            all = all && PetPaints(pets[i]) > idle[i];
        Sleep(1);
    }
    Note("Start with %d pets running to every pet fast-forwarded: %.0f ms", PETS, NowMs() - restart);
    if (!all)
        Fail("with pets running, Start did not paint every one within 2 s");
    Sleep(1000);
    ExpectPets(PETS, "after Start with pets running");
    CheckRates(pets, handling, interval);

    /* Every pet closed by hand: the run ends by itself. Two by the pet's own
       exit command, the last one terminated. */
    for (size_t i = 0; i + 1 < pets.size(); i++)
        PostMessageA(pets[i], WM_COMMAND, PET_CMD_EXIT, 0);
    DWORD lastPid = 0;
    GetWindowThreadProcessId(pets.back(), &lastPid);
    HANDLE last = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, lastPid);
    if (last != NULL) {
        TerminateProcess(last, 1);
        WaitForSingleObject(last, 5000);
        CloseHandle(last);
    }
    double closedAt = NowMs();
    double selfStop = WaitForRunState(dialog, FALSE, 10000);
    Note("last pet gone to Start enabled: %.0f ms", selfStop < 0 ? -1 : NowMs() - closedAt);
    if (selfStop < 0 || selfStop > SELF_STOP_BOUND_MS)
        Fail("the run did not end by itself within %d ms of the last pet's end", SELF_STOP_BOUND_MS);
    if (ButtonEnabled(dialog, IDC_STOP))
        Fail("Stop still enabled after the run ended by itself");
    Sleep(500);
    ExpectPets(0, "after closing every pet");

    CloseAndWait(dialog, &pi, 10000);
    KillAllPets();
    ReleaseProgram(&pi);
    return DriverResult("check_worker");
}
