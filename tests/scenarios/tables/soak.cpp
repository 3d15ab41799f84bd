/* Soak runs of the whole tool: many pets at the fastest setting, many
   Start/Stop cycles, timed restarts. Each reports the tool's threads and
   kernel handles idle before, during a run and idle after, counted from
   outside, and fails when they grew: no worker and no handle is left behind.
   Every pet the tool launched is still alive with its window listed, or was
   closed by a restart. */
#include <algorithm>
#include <set>

#include "tests/scenarios/pace.h"
#include "tools/kelopet/kelopet.h"

namespace {

struct Usage {
    int threads, handles;
};
Usage Measure()
{
    return Usage{ToolThreads(), ToolHandles()};
}
/* The idle tool's: the least of a few readings a moment apart. A reading
   that overlaps the tool's handling of its input can see a handle that is
   open for that moment only (on two busy cores, say): it only adds. */
Usage Idle()
{
    Usage least = Measure();
    for (int i = 0; i < 2; i++) {
        Pass(100);
        Usage u = Measure();
        least.threads = std::min(least.threads, u.threads);
        least.handles = std::min(least.handles, u.handles);
    }
    return least;
}

struct SoakRow {
    SixKeys stored;
    /* Drives the soak from an idle dialog back to an idle one; fills in the
       usage during a run. False ends the row. */
    bool (*body)(Usage* during);
    size_t petsAfter; /* alive and listed at the end */
    int launched;     /* pets the tool started in all */
};

long FewestPaints(const std::vector<HWND>& pets, const std::vector<long>& from)
{
    long least = -1;
    for (size_t i = 0; i < pets.size(); i++) {
        long got = Paints(pets[i]) - (from.empty() ? 0 : from[i]);
        if (least < 0 || got < least) least = got;
    }
    return least;
}

bool HundredPets(Usage* during)
{
    /* No window is there yet at the launch's first gathering, so every run
       finds them all at the first re-collection. */
    SetStandIn(KELOPET_SHOW_DELAY_MS, 100);
    Press(ID_START);
    if (!Require(RunShown(true, 5000), "the run starts")) return false;
    if (!Require(WaitFor([] { return Pets().size() == 100; }, 90000), "100 pet windows")) return false;
    /* Launched pets are gathered at once or by the first re-collection. */
    if (!Require(AllPainted(100, 30000), "every pet painted")) return false;
    std::vector<HWND> pets = Pets();
    std::vector<long> first;
    for (HWND pet : pets) first.push_back(Paints(pet));
    /* Every tick paints every pet once: over twenty ticks of the first pet,
       each pet gains as many paints as it, but for the tick or two that
       reading them one after another spans. */
    long ticks = 20;
    if (!Require(WaitFor([&] { return Paints(pets[0]) >= first[0] + ticks; }, 120000), "the ticks keep coming"))
        return false;
    *during = Measure();
    long gain0 = Paints(pets[0]) - first[0], least = gain0, most = gain0;
    for (size_t i = 1; i < pets.size(); i++) {
        long gain = Paints(pets[i]) - first[i];
        least = std::min(least, gain);
        most = std::max(most, gain);
    }
    Note("100 pets at 1 ms: paints per pet over the first pet's " + std::to_string(gain0) + ": " +
         std::to_string(least) + " to " + std::to_string(most));
    /* Exactly so on the exact clock, where reading them takes no time. */
    long spread = RealTime() ? 2 : 0;
    Require(least >= gain0 - spread && most <= gain0 + spread,
            "every pet painted in every tick: " + std::to_string(least) + " to " + std::to_string(most) +
                " paints against " + std::to_string(gain0));
    Check("the run goes on", true, Running());
    Press(ID_STOP);
    return Require(RunShown(false, 10000), "the run stops");
}

bool StartStopCycles(Usage* during)
{
    for (int i = 0; i < 200; i++) {
        Press(ID_START);
        if (!Require(RunShown(true, Within(0)), "cycle " + std::to_string(i) + ": the run starts")) return false;
        /* The Stop lands at a different point of the run each time: at once,
           within a tick, or after some ticks. */
        Pass((DWORD)(i % 7) * 3);
        if (i == 1) *during = Measure();
        /* The first run launches the ten, which a Stop would cut short. */
        if (i == 0 && !Require(WaitFor([] { return Pets().size() == 10; }, 30000), "10 pet windows")) return false;
        Press(ID_STOP);
        /* Within a tick, or the launch phase's 250 ms poll. */
        if (!Require(RunShown(false, Within(250)), "cycle " + std::to_string(i) + ": the run stops")) return false;
    }
    Require(FewestPaints(Pets(), {}) > 0, "every pet was painted by some run");
    return true;
}

/* The restart rule as the worker applies it, with RestartMinutes 1: each run
   takes its start from its first call of time; the restart is posted after
   the first pass whose time is more than 60 s past it (so 61 whole seconds),
   and not after an earlier pass. Read from the moments the tool called time
   and posted, where the platform can tell them, so a look that comes late
   under load can't make a restart look early. */
void ExpectRestartsOnTime(const std::vector<Moment>& moments, int restarts)
{
    const std::string restart = "PostMessageA dialog WM_COMMAND 40001 0";
    int seen = 0, passes = 0;
    bool haveStart = false;
    long long start = 0, last = 0, previous = 0;
    double startMs = 0;
    for (const Moment& m : moments) {
        if (m.what.compare(0, 5, "time ") == 0) {
            long long t = std::stoll(m.what.substr(5));
            if (!haveStart) {
                haveStart = true;
                start = t;
                startMs = m.ms;
                passes = 0;
            } else {
                previous = passes > 0 ? last : start;
                last = t;
                passes++;
            }
        } else if (m.what == restart) {
            std::string which = "restart " + std::to_string(++seen);
            if (!Require(haveStart && passes > 0, which + " after a pass")) return;
            Require(last - start > 60, which + " not early: " + std::to_string(last - start) + " s into its run");
            Require(previous - start <= 60, which + " at the first pass past the period");
            Require(m.ms - startMs >= 60000, which + " posted after the period");
            haveStart = false;
        }
    }
    Require(seen >= restarts, std::to_string(seen) + " restarts seen in the timeline");
}

/* The first run is over three pets started by hand, the last of them hung
   in its first paint: each tick waits out its 1 s bound until Windows takes
   it for hung, then it holds none, and the other two keep the interval.
   Then the timed run: each restart closes the three pets (the hung one at
   once) and launches three new ones, none of the old ones left, at the
   first pass past the minute; the next comes a minute after the new run
   began. */
bool TimedRestarts(int restarts, int intervalMs, Usage* during)
{
    for (int i = 0; i < 2; i++)
        if (!Require(StartPetByHand(), "a healthy pet started by hand")) return false;
    if (!Require(WaitFor([] { return Pets().size() == 2; }, 10000), "2 pet windows")) return false;
    HWND healthy = Pets()[0];
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 3; }, 10000), "the hung pet")) return false;
    SetStandIn(KELOPET_HANG_IN_PAINT, 0);
    std::vector<HWND> pets = Pets();
    if (!Require(WaitFor(
                     [&pets] {
                         for (HWND pet : pets)
                             if (PetHung(pet)) return true;
                         return false;
                     },
                     10000),
                 "the third pet enters its hang"))
        return false;
    long before = Paints(healthy);
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), "the run starts")) return false;
    ExpectTicksHeldByAHungPet("the first run", healthy, before, intervalMs);
    Pass(6000); /* taken for hung from here */
    Press(ID_STOP);
    if (!Require(RunShown(false, Within((DWORD)intervalMs)), "the first run stops")) return false;
    PaceRounds o;
    o.counted = healthy;
    ExpectPace("the two beside the hung pet", ToolAgainstBareLoop(pets, o));

    double began = Now();
    DWORD runStart = GetTickCount();
    bool timeline = StartTimeline();
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), "the timed run starts")) return false;
    for (int k = 1; k <= restarts; k++) {
        std::string when = "restart " + std::to_string(k);
        std::vector<HWND> old = pets;
        bool renewed = WaitFor(
            [&] {
                pets = Pets();
                if (pets.size() != 3) return false;
                for (HWND pet : pets)
                    for (HWND gone : old)
                        if (pet == gone) return false;
                return true;
            },
            90000);
        if (!Require(renewed, when + ": three new pet windows, none of the old")) return false;
        /* Each run lasts more than its minute, so the k-th restart is seen k
           minutes or more after the first Start, however late it is seen. */
        Require(Now() - began >= 60000.0 * k, when + ": " + std::to_string(k) + " minutes or more after the Start");
        /* Closing willing pets, and one taken for hung, takes no time. */
        runStart = ExpectRestartLaunch(when, runStart, intervalMs, 0);
        Check(when + ": pet processes", 3, PetProcesses());
        Check(when + ": a run is shown", true, Running());
        if (runStart == 0) return false;
    }
    if (timeline) ExpectRestartsOnTime(TimelineMoments(), restarts);
    Require(AllPainted(3, 30000), "the last run paints its pets");
    *during = Measure();
    Press(ID_STOP);
    return Require(RunShown(false, Within((DWORD)intervalMs)), "the run stops");
}
bool TwentyRestarts(Usage* during)
{
    return TimedRestarts(20, 126, during);
}
bool TwoRestarts(Usage* during)
{
    return TimedRestarts(2, 10, during);
}

void SoakWith(const SoakRow& row)
{
    StoreAll(row.stored);
    /* The first click makes Wine's user32 open and keep two registry keys of
       its mouse settings: "before" is the idle tool after its first input. */
    if (!StartTool() || !Settle()) return;
    Usage before = Idle(), during = before;
    std::string kindsBefore = ToolHandleKinds();
    if (!row.body(&during)) {
        CloseTool();
        return;
    }
    /* A stopped worker's thread and handle can take a moment to leave the
       lists after the Stop has seen the thread end: the usage once it is back
       to what it was idle, or at the bound if it never gets there. */
    Usage after = Measure();
    WaitFor(
        [&] {
            after = Measure();
            return after.threads == before.threads && after.handles == before.handles;
        },
        10000);
    Note("tool threads " + std::to_string(before.threads) + " / " + std::to_string(during.threads) + " running / " +
         std::to_string(after.threads) + " after, handles " + std::to_string(before.handles) + " / " +
         std::to_string(during.handles) + " running / " + std::to_string(after.handles) + " after");
    if (!kindsBefore.empty()) Note("handles before: " + kindsBefore + "; after: " + ToolHandleKinds());
    /* The counters see the run: its worker and the worker's handle. */
    Check("threads during a run", before.threads + 1, during.threads);
    Require(during.handles >= before.handles + 1, "the worker's handle is counted during a run");
    Check("threads after: no worker left behind", before.threads, after.threads);
    Check("handles after: no handle left open", before.handles, after.handles);
    Check("pet processes alive", (int)row.petsAfter, PetProcesses());
    Check("pet windows listed", row.petsAfter, Pets().size());
    std::set<DWORD> owners;
    for (HWND pet : Pets()) {
        DWORD pid = 0;
        GetWindowThreadProcessId(pet, &pid);
        owners.insert(pid);
    }
    Check("each listed pet window in a process of its own", row.petsAfter, owners.size());
    Check("pets launched: later runs gather the running pets", row.launched, PetsLaunched());
    Check("exit code after the close", 0, CloseTool());
    Check("saved launch count", row.stored.count, Stored(SJIS_KEY_LAUNCH_COUNT));
    Check("saved update speed", row.stored.speed, Stored(SJIS_KEY_UPDATE_SPEED));
    Check("saved restart minutes", row.stored.minutes, Stored(SJIS_KEY_RESTART_MINUTES));
    Check("saved restart box", row.stored.enabled, Stored(SJIS_KEY_RESTART_ENABLED));
}

} // namespace

ROW(Soak, HundredPetsAtOneMillisecond, BOTH)
{
    SoakWith({{-1, -1, 30, 1, 0, 100}, HundredPets, 100, 100});
}
ROW(Soak, TwoHundredStartStopCyclesWithTenPets, BOTH)
{
    SoakWith({{-1, -1, 30, 1, 200, 10}, StartStopCycles, 10, 10});
}
ROW(Soak, TwoTimedRestarts, BOTH_LONG_ON_WINE("two real minutes"))
{
    SoakWith({{-1, -1, 1, 1, 333, 3}, TwoRestarts, 3, 9});
}
ROW(Soak, TwentyTimedRestarts, HOST_ONLY("twenty real minutes under Wine, where TwoTimedRestarts stands for it"))
{
    /* 126 ms: twenty minutes of 31 ms ticks cost a sanitizer build half a
       minute and found nothing the two restarts at 10 ms don't. */
    SoakWith({{-1, -1, 1, 1, 700, 3}, TwentyRestarts, 3, 63});
}
