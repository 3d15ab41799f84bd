/* Benchmark of the fast-forward worker under Wine with N stand-in pets: the
   achieved tick interval at a handful of slider positions against the ideal
   1000 / (UpdateInterval + the pets' handling time), the tool's CPU time per
   tick (read from Linux: see UnixProcessCpuMs), and the time from Start until every pet is fast-forwarded.

   Run as: bench_ticks.exe APP_EXE PET_EXE [--pets N] [--seconds S] [--positions P,P,...]
   (defaults: 10 pets, 1.5 s per position, 0,200,333,500,666,800,1000).
   Prints one "BENCH ..." line of key=value pairs per figure; tools/bench.sh
   collects them. Figures are reported, not judged: only a run that can't be
   made fails. */
#include "tools/wine/run_steps.h"

#define MAX_POSITIONS 16

typedef struct BenchArgs {
    DriverArgs driver;
    int pets;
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
    args->seconds = 1.5;
    static char defaults[] = "0,200,333,500,666,800,1000";
    ParsePositions(defaults, args);
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        BOOL hasValue = i + 1 < argc;
        if (lstrcmpA(argv[i], "--pets") == 0 && hasValue)
            args->pets = atoi(argv[++i]);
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
           args->seconds > 0;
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

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    BenchArgs args;
    if (!ParseBenchArgs(argc, argv, &args)) {
        printf("usage: bench_ticks.exe APP_EXE PET_EXE [--pets 1-100] [--seconds S] [--positions P,P,...]\n");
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

    for (int p = 0; p < args.positionCount; p++) {
        int interval = SetSliderPosition(dialog, args.positions[p]);
        if (interval < 0)
            continue;
        /* The pause under way when the slider moved still has the old length. */
        NextTick(pets[0], PetPaints(pets[0]), 3000);
        NextTick(pets[0], PetPaints(pets[0]), 3000);
        double expectedTick = interval + handling;
        int ticks = (int)(args.seconds * 1000 / expectedTick);
        if (ticks < 4)
            ticks = 4;
        TickSample s;
        if (!MeasureTicks(pets, ticks, 3 * expectedTick + 2000, unixPid, &s)) {
            Fail("position %d: the first pet's counter stopped", args.positions[p]);
            continue;
        }
        double ideal = 1000.0 / (interval + handling);
        double achieved = 1000.0 / s.intervalMs;
        printf("BENCH wine pets=%d pos=%d interval_ms=%d handling_ms=%.4f achieved_ms=%.3f ticks_per_s=%.2f "
               "ideal_per_s=%.2f ratio=%.3f ratio_bare=%.3f min_pet_rate=%.2f cpu_us_per_tick=%.1f cpu_us_per_tick_over_idle=%.1f "
               "ticks=%d\n",
               args.pets, args.positions[p], interval, handling, s.intervalMs, achieved, ideal, achieved / ideal,
               achieved / (1000.0 / interval), s.minRate, s.processCpuMs * 1000.0 / s.ticks,
               (s.processCpuMs - idleCpuPerS * s.ms / 1000.0) * 1000.0 / s.ticks, s.ticks);
    }

    /* The tool's CPU use during the run with nothing polled from here. */
    double quietStart = NowMs(), quietCpu = UnixProcessCpuMs(unixPid);
    Sleep(3000);
    printf("BENCH wine pets=%d quiet_pos=%d run_cpu_ms_per_s=%.2f\n", args.pets,
           args.positions[args.positionCount - 1],
           (UnixProcessCpuMs(unixPid) - quietCpu) * 1000.0 / (NowMs() - quietStart));

    Command(dialog, IDC_STOP);
    WaitForRunState(dialog, FALSE, 6000);
    KillAllPets();
    CloseAndWait(dialog, &pi, 10000);
    ReleaseProgram(&pi);
    return DriverResult("bench_ticks");
}
