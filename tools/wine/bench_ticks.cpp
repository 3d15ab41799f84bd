/* Benchmark of the fast-forward worker under Wine with N stand-in pets: the
   achieved tick interval at a handful of slider positions against the ideal
   1000 / (UpdateInterval + the pets' handling time) and against a bare loop
   of the worker's own calls, the tool's CPU time per tick (read from Linux:
   see UnixProcessCpuMs), and the time from Start until every pet is
   fast-forwarded.

   At each position, for --rounds rounds: Start, a window of the tool's ticks,
   Stop, then a window of the bare loop on the same pets from here. Each
   window holds at least --ticks ticks and lasts at least --seconds.

   Run as: bench_ticks.exe APP_EXE PET_EXE [--pets N] [--rounds R] [--ticks T] [--seconds S]
                           [--positions P,P,...]
   (defaults: 10 pets, 5 rounds, 60 ticks, 0.5 s, positions 0,333,666).
   Prints one "BENCH ..." line of key=value pairs per figure; tools/bench.sh
   collects them. Figures are reported, not judged: only a run that can't be
   made fails. */
#include <algorithm>

#include "tools/wine/run_steps.h"

#define MAX_POSITIONS 16

typedef struct BenchArgs {
    DriverArgs driver;
    int pets;
    int rounds;
    int ticks;
    double seconds;
    int positions[MAX_POSITIONS];
    int positionCount;
} BenchArgs;

static BOOL ParsePositions(char *list, BenchArgs *args)
{
    args->positionCount = 0;
    for (char *p = strtok(list, ","); p != NULL && args->positionCount < MAX_POSITIONS; p = strtok(NULL, ","))
        args->positions[args->positionCount++] = atoi(p);
    return args->positionCount > 0;
}

static BOOL ParseBenchArgs(int argc, char **argv, BenchArgs *args)
{
    ZeroMemory(args, sizeof *args);
    args->pets = 10;
    args->rounds = 5;
    args->ticks = 60;
    args->seconds = 0.5;
    static char defaults[] = "0,333,666";
    ParsePositions(defaults, args);
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        BOOL hasValue = i + 1 < argc;
        if (lstrcmpA(argv[i], "--pets") == 0 && hasValue)
            args->pets = atoi(argv[++i]);
        else if (lstrcmpA(argv[i], "--rounds") == 0 && hasValue)
            args->rounds = atoi(argv[++i]);
        else if (lstrcmpA(argv[i], "--ticks") == 0 && hasValue)
            args->ticks = atoi(argv[++i]);
        else if (lstrcmpA(argv[i], "--seconds") == 0 && hasValue)
            args->seconds = atof(argv[++i]);
        else if (lstrcmpA(argv[i], "--positions") == 0 && hasValue) {
            if (!ParsePositions(argv[++i], args))
                return FALSE;
        } else if (positional == 0 && ++positional)
            args->driver.app = argv[i];
        else if (positional == 1 && ++positional)
            args->driver.pet = argv[i];
        else
            return FALSE;
    }
    return args->driver.app != NULL && args->driver.pet != NULL && args->pets >= 1 && args->pets <= 100 &&
           args->rounds >= 1 && args->ticks >= 2 && args->seconds > 0;
}

/* Every listed pet painted again after the given counts; ms, or -1. */
static double WaitUntilAllAdvance(const PetWindowList &pets, const std::vector<long> &from, DWORD timeoutMs)
{
    double start = NowMs();
    size_t next = 0;
    while (next < pets.size()) {
        if (PetPaints(pets[next]) > from[next])
            next++;
        else if (NowMs() - start > timeoutMs)
            return -1;
        else
            Sleep(1);
    }
    return NowMs() - start;
}

/* The worker's bound on one paint (PaintPet in pet/worker.cpp). */
#define BARE_PAINT_TIMEOUT_MS 1000

/* From one paint of the first pet to the one at least `ticks` later; the
   window's ms and ticks. The counter is read seldom until the last two
   ticks, so that the reads (each a send to the pet) hardly add to its load;
   the bare loop has no reader at all. */
static BOOL ToolWindow(HWND pet, int ticks, double tickMs, double *ms, long *counted)
{
    double timeoutMs = 3 * tickMs + 2000;
    long first = NextTick(pet, PetPaints(pet), timeoutMs);
    if (first < 0)
        return FALSE;
    double t0 = NowMs();
    for (;;) {
        long left = ticks - 2 - (long)(PetPaints(pet) - first);
        if (left <= 0)
            break;
        if (NowMs() - t0 > ticks * timeoutMs)
            return FALSE;
        double pause = left * tickMs / 2;
        Sleep(pause < 1 ? 1 : (DWORD)pause);
    }
    long last = PetPaints(pet);
    while (last - first < ticks) {
        last = NextTick(pet, last, timeoutMs);
        if (last < 0)
            return FALSE;
    }
    *ms = NowMs() - t0;
    *counted = last - first;
    return TRUE;
}

/* The worker's tick with nothing of the tool around it: the same sleep, then
   for every pet the same check and the same bounded send, at the same timer
   resolution. ms per tick. */
static double BareLoopMs(const PetWindowList &pets, int interval, int ticks)
{
    timeBeginPeriod(1);
    double t0 = NowMs();
    for (int k = 0; k < ticks; k++) {
        Sleep((DWORD)interval);
        for (size_t i = 0; i < pets.size(); i++) {
            if (!IsWindow(pets[i]))
                continue;
            DWORD_PTR answer;
            SendMessageTimeoutA(pets[i], WM_PAINT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, BARE_PAINT_TIMEOUT_MS,
                                &answer);
        }
    }
    double ms = NowMs() - t0;
    timeEndPeriod(1);
    return ms / ticks;
}

static double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    BenchArgs args;
    if (!ParseBenchArgs(argc, argv, &args)) {
        printf("usage: bench_ticks.exe APP_EXE PET_EXE [--pets 1-100] [--rounds R] [--ticks T] [--seconds S] "
               "[--positions P,P,...]\n");
        return 2;
    }
    if (!PrepareRun(args.driver.app, args.driver.pet, args.pets, args.positions[0]))
        return DriverResult("bench_ticks");

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.driver.app, &pi))
        return DriverResult("bench_ticks");
    HWND dialog = WaitForDialog(&pi, 15000);
    if (dialog == NULL) {
        ReleaseProgram(&pi);
        return DriverResult("bench_ticks");
    }

    /* The tool's own CPU use while idle, the floor under the per-tick figure. */
    WaitForIdle(dialog);
    /* The whole path: other copies of the tool may run in other prefixes. */
    int unixPid = UnixPidOf(args.driver.app);
    if (unixPid == 0)
        Note("the tool's Unix process was not found: no CPU figures");
    double idleStart = NowMs(), idleCpu = UnixProcessCpuMs(unixPid);
    Sleep(2000);
    double idleCpuPerS = (UnixProcessCpuMs(unixPid) - idleCpu) * 1000.0 / (NowMs() - idleStart);

    /* Start with no pet: launch, gather, first paint of each. */
    Command(dialog, IDC_START);
    double launched = WaitUntilPainted((size_t)args.pets, 120000);
    PetWindowList pets = PetWindows();
    if (launched < 0 || pets.size() != (size_t)args.pets) {
        Fail("%u of %d pets fast-forwarded after 120 s", (unsigned)pets.size(), args.pets);
        KillAllPets();
        ReleaseProgram(&pi);
        return DriverResult("bench_ticks");
    }

    /* The pets' handling time, from here while the run is stopped. */
    Command(dialog, IDC_STOP);
    WaitForRunState(dialog, FALSE, 6000);
    double handling = HandlingMs(pets, args.pets >= 50 ? 5 : 200 / args.pets);

    /* Start with the pets running: gathered at once, nothing launched. */
    std::vector<long> counts(pets.size());
    for (size_t i = 0; i < pets.size(); i++)
        counts[i] = PetPaints(pets[i]);
    Command(dialog, IDC_START);
    double gathered = WaitUntilAllAdvance(pets, counts, 30000);
    printf("BENCH wine pets=%d start_launch_ms=%.0f start_running_ms=%.1f handling_ms=%.4f "
           "idle_cpu_ms_per_s=%.2f\n",
           args.pets, launched, gathered, handling, idleCpuPerS);

    /* The tool's CPU use during the run with nothing polled from here, at
       the first position. */
    if (SetSliderPosition(dialog, args.positions[0]) >= 0) {
        Sleep(500);
        double quietStart = NowMs(), quietCpu = UnixProcessCpuMs(unixPid);
        Sleep(3000);
        printf("BENCH wine pets=%d quiet_pos=%d run_cpu_ms_per_s=%.2f\n", args.pets, args.positions[0],
               (UnixProcessCpuMs(unixPid) - quietCpu) * 1000.0 / (NowMs() - quietStart));
    }
    Command(dialog, IDC_STOP);
    WaitForRunState(dialog, FALSE, 6000);

    for (int p = 0; p < args.positionCount; p++) {
        /* Moved while no run is active, so no pause of the old length is under way. */
        int interval = SetSliderPosition(dialog, args.positions[p]);
        if (interval < 0)
            continue;
        double expectedTick = interval + handling;
        int ticks = (int)(args.seconds * 1000 / expectedTick);
        if (ticks < args.ticks)
            ticks = args.ticks;
        std::vector<double> tool, bare, vsBare;
        double cpuMs = 0, windowsMs = 0;
        long toolTicks = 0;
        BOOL failed = FALSE;
        for (int r = 0; r < args.rounds && !failed; r++) {
            Command(dialog, IDC_START);
            if (WaitForRunState(dialog, TRUE, 6000) < 0) {
                Fail("position %d: the run did not start", args.positions[p]);
                failed = TRUE;
                break;
            }
            double ms = 0, cpu0 = UnixProcessCpuMs(unixPid);
            long counted = 1;
            if (!ToolWindow(pets[0], ticks, expectedTick, &ms, &counted)) {
                Fail("position %d: the first pet's counter stopped", args.positions[p]);
                failed = TRUE;
            }
            cpuMs += UnixProcessCpuMs(unixPid) - cpu0;
            Command(dialog, IDC_STOP);
            WaitForRunState(dialog, FALSE, 6000);
            if (failed)
                break;
            toolTicks += counted;
            windowsMs += ms;
            double bareMs = BareLoopMs(pets, interval, ticks);
            tool.push_back(ms / counted);
            bare.push_back(bareMs);
            vsBare.push_back(bareMs / tool.back());
        }
        if (failed)
            continue;
        double achievedMs = Median(tool);
        double ideal = 1000.0 / expectedTick;
        double achieved = 1000.0 / achievedMs;
        printf("BENCH wine pets=%d pos=%d interval_ms=%d handling_ms=%.4f achieved_ms=%.3f ticks_per_s=%.2f "
               "ideal_per_s=%.2f ratio=%.3f ratio_bare=%.3f bare_ms=%.3f vs_bare=%.4f vs_bare_min=%.4f "
               "vs_bare_max=%.4f rounds=%d window_ticks=%d cpu_us_per_tick=%.1f cpu_us_per_tick_over_idle=%.1f\n",
               args.pets, args.positions[p], interval, handling, achievedMs, achieved, ideal, achieved / ideal,
               achieved / (1000.0 / interval), Median(bare), Median(vsBare),
               *std::min_element(vsBare.begin(), vsBare.end()), *std::max_element(vsBare.begin(), vsBare.end()),
               args.rounds, ticks, cpuMs * 1000.0 / toolTicks,
               (cpuMs - idleCpuPerS * windowsMs / 1000.0) * 1000.0 / toolTicks);
    }

    KillAllPets();
    CloseAndWait(dialog, &pi, 10000);
    ReleaseProgram(&pi);
    return DriverResult("bench_ticks");
}
