/* The pace of a run and the times the tool promises, judged both ways: a
   check fails when the tool is late or slow, and when it is early or fast.

   On the host's exact clock a tick is its sleep and nothing else (a pet's
   handling takes no simulated time), so a pet is painted exactly once per
   interval the label shows, every tick's Sleep is that interval, and a
   promised time holds to the millisecond. Under Wine time is real: a rate is
   the tool's against a bare loop of the worker's own calls, measured in the
   same run in many short windows that alternate the two, the fastest of
   each judged, since a load can only lengthen a window; and a promised time
   is given a second more for the driver's polls and the machine. The benchmark takes its figures from the same
   measurement (ToolAgainstBareLoop), so there is one of it. */
#ifndef TESTS_SCENARIOS_PACE_H
#define TESTS_SCENARIOS_PACE_H

#include <functional>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"

/* In real time: the band the tool's ticks per second over the bare loop's
   (the fastest window of each) must lie in. Healthy runs keep within a few
   per cent of 1 (the benchmark's figures); a worker whose tick is 10 % longer
   or shorter falls outside it. */
#define VS_BARE_LOW 0.95
#define VS_BARE_HIGH 1.05
/* In real time: what a promised time is given on top. */
#define REAL_TIME_SLACK_MS 1000

/* In real time: how much sooner than its bound a timed wait can end, a
   step of the system's timer. */
#define REAL_TIME_STEP_MS 16
/* In real time: the work around a wait of its own that the tool does in a
   span it times itself (a close's Stop and its writes once its wait for the
   settings file has run out, say), and a step of the driver's look at it.
   Tens of ms as a rule, up to a quarter of a second on two busy cores; less
   than a second wait of the session end's 0.5 s, so that a wait made twice
   fails too. */
#define REAL_TIME_WORK_MS 400

/* The longest a row waits for what the tool promises within ms: ms on the
   host's exact clock, ms and REAL_TIME_SLACK_MS in real time. */
DWORD Within(DWORD ms);
/* The least a wait the tool makes of ms can take: ms on the host's exact
   clock, ms less REAL_TIME_STEP_MS in real time. */
double NoSooner(DWORD ms);
/* The most a span the tool is responsible for, made of a wait of ms, may
   take: ms on the host's exact clock, ms and REAL_TIME_WORK_MS in real
   time. For spans that leave out what isn't the tool's (Wine's process
   start, the driver's polls). */
double WaitAndWork(DWORD ms);

/* The interval the label shows now, in ms; -1 when it shows none. */
int ShownInterval();
/* Presses key on the slider that many times, and waits for the label to
   show intervalMs. */
bool SlideByKeys(UINT key, int presses, int intervalMs);

/* A window of a loop that paints the pet by itself (the tool's run, say):
   from the pet's next paint to the one at least `ticks` later, in ms per
   tick as the pet's own paint moments give it (the stand-in keeps the
   moments of its last sent paints); -1 when the paints stop. The pet is
   looked at only near the two ends. cpuMs, when given, is read at both, and
   its difference is kept in *cpuUsed (-1 when unread), the CPU time of the
   *ticksSeen ticks whose paints lie between. */
double ToolMsPerTick(HWND pet, int ticks, double tickMs, const std::function<double()>& cpuMs = nullptr,
                     double* cpuUsed = nullptr, long* ticksSeen = nullptr);

struct PaceRounds {
    /* Rounds of one window each of the tool and of the two bare loops. In
       real time many short ones, of which the fastest of each kind counts:
       a load can only lengthen a window, so the fastest is the one it
       touched least. On the exact clock one is the whole truth. */
    int rounds = RealTime() ? 8 : 1;
    /* In real time, when the figure lies outside the band after them, up to
       this many more rounds, the figure then of all: a tool that is off
       keeps its figure, one whose fastest windows all met a load gets
       others. */
    int moreRounds = RealTime() ? 8 : 0;
    /* Each window holds at least this many ticks and lasts at least windowMs. */
    int windowTicks = RealTime() ? 8 : 20;
    double windowMs = RealTime() ? 150 : 0;
    /* The run is going already: the first round starts with beforeTool. */
    bool running = false;
    /* The pet whose paints time the windows (the first when null): a healthy one. */
    HWND counted = NULL;
    /* The pets' handling per tick, for the window's length (0: unknown). */
    double handlingMs = 0;
    /* With the run going, before the tool's window: a key on the slider, say.
       The interval the label then shows is the one every window keeps. */
    std::function<bool()> beforeTool;
    /* With the run stopped, before the bare loops' windows. */
    std::function<bool()> afterStop;
    /* The bare loops' windows; on the exact clock the interval itself is
       the measure. */
    bool bareLoop = RealTime();
};
/* Of each kind of window: the fastest, in ms per tick, and the median of
   its windows' CPU time per tick, in µs (-1: unread). */
struct PaceWindows {
    double ms = 0, cpuUs = -1;
};
struct VsBareLoop {
    bool measured = false;
    int intervalMs = 0;
    int ticks = 0;  /* per window */
    int rounds = 0; /* made, more ones among them */
    PaceWindows tool;
    /* The worker's calls run here the tool's way: on a thread made by
       CreateThread from a dialog's WM_INITDIALOG, the dialog shown; what a
       thread and a dialog cost the platform is then in both figures, and
       the ratio is the tool's own. The one the pace is judged by. */
    PaceWindows thread;
    /* The same calls on the driving program's main thread, with no dialog. */
    PaceWindows main;
    /* Tool ÷ bare loop in ticks per second, fastest over fastest; 0 when not measured. */
    double vsThread = 0, vsMain = 0;
    /* The rounds' own ratios to the thread's, for their spread. */
    double lowest = 0, highest = 0;
    /* On the host: the tool's Sleeps in its windows, and those that were not
       the interval. */
    int sleeps = 0, otherSleeps = 0;
    std::string otherSleep; /* the first of those */
};
/* From an idle dialog over pets that are running: o.rounds rounds of Start
   (the pets gathered at once), beforeTool, the tool's window, Stop,
   afterStop, then a window of each bare loop over the same pets: Sleep of
   the interval, then for every pet IsWindow and SendMessageTimeoutA of
   WM_PAINT (SMTO_NORMAL | SMTO_ABORTIFHUNG, 1000 ms), inside
   timeBeginPeriod(1), the worker's calls and nothing else. Ends idle. Each
   round also checks the first paint a tick after Start and the Stop within
   the tick under way, and starts the timeline afresh where there is one. */
VsBareLoop ToolAgainstBareLoop(const std::vector<HWND>& pets, const PaceRounds& o = PaceRounds());
/* The judgement, named what: on the exact clock the tool's rate is 1000 /
   interval within a percent and every Sleep of its windows was the
   interval; in real time the tool over the bare loop run the tool's way lies
   in the band. Notes every figure. */
bool ExpectPace(const std::string& what, const VsBareLoop& r);

/* From a Start just pressed over a hung pet that Windows doesn't take for
   hung yet (hung less than 5 s), with `before` the healthy pet's paints
   then: every tick waits out the 1 s bound of the hung pet's paint, so the
   healthy pet's next two paints come within a tick and that bound, and then
   the interval and the bound apart, neither sooner nor later. */
bool ExpectTicksHeldByAHungPet(const std::string& what, HWND healthy, long before, int intervalMs);

/* ---- the launch phase and the restart, as the stand-in's user sees them */

/* When a Start that launched every pet is to have painted them all, in ms
   after the press, for windows that were all there shownMs after it: the
   launch gathers no window yet; the windows are gathered afresh at the
   first pass more than 3000 ms after the last gathering (a pass is a tick
   once a pet window is there, a 250 ms poll before); a tick later they are
   painted. */
double LatestFirstPaints(double shownMs, int intervalMs);
/* Press Start with none of n pets running, and check the first paints of
   every pet against that rule: after the first re-collection, and no later
   than LatestFirstPaints (Within) after the last stand-in's own start mark,
   since the launch itself takes Wine a while for each pet. The pets' windows
   must come after the launch's first gathering (the stand-in's show delay
   makes them). */
bool ExpectFirstPaintsAfterLaunch(const std::string& what, size_t n, int intervalMs);

/* The stand-ins' own start marks (their tick count as each started, the
   same clock as GetTickCount here), in order. */
std::vector<DWORD> PetStarts();
/* A timed restart at RestartMinutes 1 comes at the first pass more than 60
   whole seconds (time()) after the worker began, then closes the pets and
   starts a new run, which launches at once: the next launch comes between
   60000 and 61000 ms, a pass and the closing after the run began. Checks
   the stand-ins' first start after runStart against that, each way, and
   gives it (0 when there is none): the next run's start, near enough. */
DWORD ExpectRestartLaunch(const std::string& what, DWORD runStart, int intervalMs, DWORD closingMs);

#endif
