/* The fast-forward worker and its run controls, driven as a user drives
   them: Start launches LaunchCount pets and paints every one once per
   interval from the first re-collection, Stop ends the run within the tick
   under way and closes no pet, also once the restart period has passed with
   the box clear, Start with pets running launches nothing and paints them a
   tick later, the run ends by itself at the tick after every pet has gone,
   or as soon as it can have none (no pet started, or none shows a window in
   the launch phase), a Stop ends a restart's closing there (the dialog
   answering meanwhile, and the ended worker's late notice stopping no later
   run) and stops a long launch, a hung pet holds each tick for its 1 s bound
   until Windows takes it for hung and then neither the others nor the Stop,
   and the run commands act on their identifier alone, from anyone. The pace itself,
   across the slider, is the Pace scenario's. */
#include <algorithm>

#include "tests/scenarios/pace.h"
#include "tools/kelopet/kelopet.h"

namespace {

/* The paints each pet got over ms, in list order. */
std::vector<long> PaintsOver(const std::vector<HWND>& pets, DWORD ms)
{
    std::vector<long> before;
    for (HWND pet : pets) before.push_back(Paints(pet));
    Pass(ms);
    std::vector<long> got;
    for (size_t i = 0; i < pets.size(); i++) got.push_back(Paints(pets[i]) - before[i]);
    return got;
}

void StartStop()
{
    Check("interval label", IntervalLabel(10), Label(ID_SPEED_LABEL));
    Check("idle: Start enabled", true, Enabled(ID_START));
    Check("idle: Stop greyed", false, Enabled(ID_STOP));

    ExpectFirstPaintsAfterLaunch("Start", 3, 10);
    if (!Require(AllPainted(3, 60000), "the 3 launched pets are all painted")) return;
    Check("running: Stop enabled", true, Enabled(ID_STOP));
    Check("pets launched by Start", 3, PetsLaunched());
    Check("pet processes after Start", 3, PetProcesses());
    std::vector<HWND> pets = Pets();

    /* A second Start during the run is refused (the button is greyed, so it
       comes as the command itself). */
    PostToDialog(WM_COMMAND, ID_START, 0);
    Pass(1000);
    Check("pets launched after Start during the run", 3, PetsLaunched());

    double t0 = Now();
    Press(ID_STOP);
    Require(RunShown(false, Within(10)), "a Stop between ticks ends the run within the tick under way, 10 ms");
    Note("Stop to Start enabled: " + std::to_string((long)(Now() - t0)) + " ms");
    RunShown(false, 60000);
    Check("idle: Stop greyed", false, Enabled(ID_STOP));
    Check("stopping closes no pet", 3, PetProcesses());
    Check("pet windows after Stop", (size_t)3, Pets().size());
    for (long got : PaintsOver(pets, 300)) Check("paints after Stop", 0L, got);

    /* Start while pets run: nothing launched, every window gathered at once,
       so every pet is painted a tick after the press. */
    std::vector<long> idle;
    for (HWND pet : pets) idle.push_back(Paints(pet));
    Press(ID_START);
    for (size_t i = 0; i < pets.size(); i++) {
        HWND pet = pets[i];
        long from = idle[i];
        Require(WaitFor([pet, from] { return Paints(pet) > from; }, Within(10)),
                "with pets running, pet " + std::to_string(i) + " painted a tick after Start");
    }
    Pass(1000);
    Check("pets launched in all: Start with pets running launches none", 3, PetsLaunched());
    Check("pet processes after Start with pets running", 3, PetProcesses());
    Press(ID_STOP);
    if (!Require(RunShown(false, Within(10)), "the second run stops within the tick under way")) return;
    ExpectPace("the runs over running pets", ToolAgainstBareLoop(pets));
}

/* Two pets closed by their own exit command, the last one killed. */
void EveryPetGone()
{
    Press(ID_START);
    if (!Require(AllPainted(3, 20000), "3 painted pets")) return;
    Pass(500); /* past the launch phase, which would wait for pets to come back */
    std::vector<HWND> pets = Pets();
    for (size_t i = 0; i + 1 < pets.size(); i++) PostMessageA(pets[i], WM_COMMAND, 105, 0);
    KillPet(pets.back());
    double gone = Now();
    Require(RunShown(false, Within(10)), "the run ends by itself at the tick after the last pet's end");
    Note("last pet gone to Start enabled: " + std::to_string((long)(Now() - gone)) + " ms");
    Check("Stop greyed after the run ended by itself", false, Enabled(ID_STOP));
    Require(WaitFor([] { return Pets().empty() && PetProcesses() == 0; }, 5000), "no pet left");
}

/* No pet could be started: the run ends at once, as one whose pets have all
   gone, with nothing to paint. */
void NoPetProgram()
{
    SetPetPath(REG_SZ, StandInFolder() + "nowhere\\" + '\0');
    if (!StartTool()) return;
    double pressed = Now();
    Press(ID_START);
    if (!Settle()) return;
    Require(RunShown(false, Within(0)) && Now() - pressed <= Within(0), "the run ends by itself at once");
    Check("Stop greyed", false, Enabled(ID_STOP));
    Check("pets launched", 0, PetsLaunched());
}

/* Pets start but show no window: the launch phase runs its twelve
   re-collections, a little over 3 s apart, and the run ends with the last. */
void PetsShowNoWindow()
{
    SetStandIn(KELOPET_SHOW_DELAY_MS, 600000);
    if (!StartTool()) return;
    double pressed = Now();
    Press(ID_START);
    if (!Require(RunShown(true, 2000), "the run starts")) return;
    if (!Require(WaitFor([] { return PetsLaunched() == 5; }, 10000), "5 pets launched")) return;
    Pass(30000);
    Check("the launch phase still waits for their windows after 30 s", true, Running());
    Require(RunShown(false, 15000), "the run ends by itself with the launch phase");
    double ended = Now() - pressed;
    Note("Start to idle: " + std::to_string((long)ended) + " ms");
    /* Each re-collection at the first 250 ms poll past 3 s, and a tick after
       the twelfth. */
    Require(ended > 36000 && ended <= Within(12 * 3250 + 10),
            "the run ended after twelve re-collection periods, not later");
    Check("pets launched", 5, PetsLaunched());
}

/* A timed restart closing pets that ignore their exit command (each ended
   after its 5 s wait): a Stop meanwhile outlives its wait, and once the pets
   are closed the run ends there, no fresh pets, and the controls show idle
   without a second press. */
void StopDuringTheRestartsClosing()
{
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    if (!StartTool()) return;
    double pressed = Now();
    Press(ID_START);
    if (!Require(AllPainted(2, 20000), "2 painted pets")) return;
    /* The closing begins at the next pass past the minute (moved on, on the
       host), and its stall shows a second into it; it takes the 5 s of each
       deaf pet. */
    double begins = ShiftCalendar(120) ? Now() - pressed + 10 : 61000 + 10;
    if (!Require(PaintsStall(Pets()[0], Within((DWORD)std::max(0.0, begins + 1250 - (Now() - pressed)))),
                 "the restart is closing the pets"))
        return;
    Press(ID_STOP);
    if (!Require(RunShown(false, Within(2 * 5000)), "idle once the closing is done, with the one Stop")) return;
    Pass(3000);
    Check("still idle", false, Running());
    Check("pets launched: no fresh ones", 2, PetsLaunched());
    Check("pet processes: the closing that had begun ran to its end", 0, PetProcesses());
}

/* A timed restart closing two deaf pets, 5 s each: a Stop 2.5 s into the
   closing gives up its wait 5 s later, the worker held 2.5 s more. The Stop
   is sent, so it has been handled when the send returns; the run is still
   shown then, the worker's handle held. */
bool StopGivenUpInARestartsClosing()
{
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    if (!StartTool()) return false;
    double pressed = Now();
    Press(ID_START);
    if (!Require(AllPainted(2, 20000), "2 painted pets")) return false;
    double begins = ShiftCalendar(120) ? Now() - pressed + 10 : 61000 + 10;
    if (!Require(PaintsStall(Pets()[0], Within((DWORD)std::max(0.0, begins + 1250 - (Now() - pressed)))),
                 "the restart is closing the pets"))
        return false;
    Pass(1500); /* the stall shows a second into the closing */
    double stopped = Now();
    SendToDialog(WM_COMMAND, ID_STOP, 0);
    double took = Now() - stopped;
    Note("the Stop took " + std::to_string((long)took) + " ms");
    return Require(took >= NoSooner(5000) && took <= Within(5000) && Running(),
                   "the Stop gives up its 5 s wait, the run shown");
}

/* Between a Stop that gave up and the worker's end the dialog answers at
   once: it does not make the Stop again and wait another 5 s. */
void AnswersWhileTheWorkerIsHeld()
{
    if (!StopGivenUpInARestartsClosing()) return;
    Pass(200);
    double asked = Now();
    Check("the dialog's answer", 0L, SendToDialog(WM_NULL, 0, 0));
    Note("answered in " + std::to_string((long)(Now() - asked)) + " ms");
    Require(Now() - asked <= Within(0), "the dialog answers at once while the worker is held");
    Check("the worker is still held", true, Running());
    Require(RunShown(false, Within(2500)), "idle once the closing is done, with the one Stop");
}

/* The worker's notice of its end, after a Stop gave up, is for its own run:
   a Stop and a Start posted meanwhile release it and begin the next run,
   and the notice, which comes after them, leaves that run running. */
void LateNoticeLeavesTheNextRun()
{
    if (!StopGivenUpInARestartsClosing()) return;
    PostToDialog(WM_COMMAND, ID_STOP, 0);
    PostToDialog(WM_COMMAND, ID_START, 0);
    if (!Settle()) return; /* after the old worker's end and its notice */
    Check("the next run, after the old worker's notice", true, Running());
    Require(AllPainted(2, 20000), "the next run paints its 2 fresh pets");
    Check("pets launched: the first run's and the next run's", 4, PetsLaunched());
    Press(ID_STOP);
    RunShown(false, 5000);
}

/* A Stop during the launch of 100 pets stops the launching. */
void StopDuringALongLaunch()
{
    if (!StartTool()) return;
    Press(ID_START);
    if (!Require(WaitFor([] { return PetsLaunched() >= 1; }, 10000), "the launching begins")) return;
    double t0 = Now();
    Press(ID_STOP);
    Require(RunShown(false, 5000), "the Stop ends the run");
    Note("Stop to idle: " + std::to_string((long)(Now() - t0)) + " ms, " + std::to_string(PetsLaunched()) +
         " pets launched by then");
    Require(Now() - t0 < 1000, "the Stop's wait is not the whole launch");
    Pass(3000);
    Require(PetsLaunched() < 100, "fewer than the 100 are launched: " + std::to_string(PetsLaunched()));
}

/* A pet that stops answering holds each tick for its 1 s bound until
   Windows takes it for hung, then neither the others nor the Stop. */
void HungPet()
{
    if (!StartTool()) return;
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 1; }, 5000), "the healthy pet")) return;
    HWND healthy = Pets()[0];
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 2; }, 5000), "the hung pet")) return;
    HWND hung = Pets()[0] == healthy ? Pets()[1] : Pets()[0];
    if (!Require(WaitFor([hung] { return PetHung(hung); }, 5000), "the pet enters its hang")) return;
    long before = Paints(healthy);
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), "the run starts")) return;
    ExpectTicksHeldByAHungPet("beside the hung pet", healthy, before, 10);
    Pass(6000); /* the hung pet has been silent for more than 5 s */
    Press(ID_STOP);
    if (!Require(RunShown(false, Within(10)), "the Stop is not held") && !RunShown(false, 60000)) return;
    PaceRounds o;
    o.counted = healthy;
    ExpectPace("the healthy pet beside the hung one", ToolAgainstBareLoop({hung, healthy}, o));
}

/* The commands act on their low word alone, from buttons, the menu or anyone. */
void CommandsByIdentifier()
{
    if (!APetRunsByHand() || !StartTool()) return;
    const struct {
        const char* name;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        bool runningAfter;
    } steps[] = {
        {"Start with a notification code and a control", WM_COMMAND, MAKEWPARAM(ID_START, 0x77), 0x1234, true},
        {"Start again changes nothing", WM_COMMAND, ID_START, 0, true},
        {"Stop with a notification code", WM_COMMAND, MAKEWPARAM(ID_STOP, 3), 0, false},
        {"Start from the system menu", WM_SYSCOMMAND, ID_START, 0, true},
        {"Restart stops and starts", WM_COMMAND, ID_RESTART_COMMAND, 0, true},
        {"Stop from the system menu", WM_SYSCOMMAND, ID_STOP, 0, false},
        {"IDCANCEL does nothing", WM_COMMAND, IDCANCEL, 0, false},
        {"Restart from idle starts", WM_COMMAND, ID_RESTART_COMMAND, 0, true},
        {"Stop in the high word of a system command does nothing", WM_SYSCOMMAND, MAKEWPARAM(0, ID_STOP), 0, true},
    };
    for (const auto& step : steps) {
        PostToDialog(step.msg, step.wParam, step.lParam);
        if (!Settle()) return;
        Check(std::string(step.name) + ": a run shown", step.runningAfter, Running());
        Check(std::string(step.name) + ": Stop enabled", step.runningAfter, Enabled(ID_STOP));
    }
    Press(ID_STOP);
    RunShown(false, 2000);
}

/* The box clear and the restart period passed: from then on the worker asks
   the box after every pass, and one Stop still ends the run at once. The
   period is a minute: on the host the calendar moves on, under Wine the
   minute passes. */
void StopAfterTheRestartPeriod()
{
    Press(ID_START);
    double pressed = Now();
    if (!Require(RunShown(true, 2000), "the run starts")) return;
    if (!Require(AllPainted(2, 20000), "2 painted pets")) return;
    if (StartTimeline() && ShiftCalendar(120)) {
        /* Two reads of the clock after the shift: a pass has checked the
           period and found it passed, a tick after the shift at most. */
        if (!Require(WaitFor(
                         [] {
                             int reads = 0;
                             for (const Moment& m : TimelineMoments())
                                 if (m.what.compare(0, 5, "time ") == 0) reads++;
                             return reads >= 2;
                         },
                         20),
                     "a pass checks the period past it"))
            return;
    } else {
        /* 61 whole seconds after the worker began, and a little over. */
        double left = 62500 - (Now() - pressed);
        if (left > 0) Pass((DWORD)left);
    }
    Check("the run goes on past the period with the box clear", true, Running());

    double t0 = Now();
    Press(ID_STOP);
    Require(RunShown(false, Within(10 + 200)),
            "one Stop shows idle within the tick under way and the 0.2 s of the box's question, not after a 5 s wait");
    Note("Stop to Start enabled: " + std::to_string((long)(Now() - t0)) + " ms");
    Pass(1000);
    Check("still idle a second later", false, Running());
    Check("stopping closes no pet", 2, PetProcesses());
    Check("nothing restarted: pets launched", 2, PetsLaunched());
}

/* The questions about the restart box the tool has sent: counted on the
   host's timeline, or by the probe inside the tool under Wine. */
int BoxQuestions()
{
    int counted = RestartBoxQuestions();
    if (counted >= 0) return counted;
    int n = 0;
    for (const Moment& m : TimelineMoments())
        if (m.what.compare(0, 40, "SendMessageTimeoutA ctl1011 BM_GETCHECK ") == 0) n++;
    return n;
}

/* Slider at 1 ms, one pet, the box clear: past the restart period the box is
   asked about once a second, not after every pass, whose round trip through
   the dialog thread would slow the pace the label shows; a box ticked then
   restarts within a second and a pass. The period passes: on the host the
   calendar moves on, under Wine the minute passes. */
void PacePastTheRestartPeriod()
{
    StartTimeline();
    Press(ID_START);
    double pressed = Now();
    if (!Require(AllPainted(1, 20000), "the pet is painted")) return;
    HWND pet = Pets()[0];
    /* At 10 ms until the last seconds before the period, then at 1 ms: a
       minute of 1 ms ticks is most of a core under Wine, and the pace is
       compared from there on. */
    bool calendarMoves = ShiftCalendar(0); /* on the host; under Wine a real minute passes */
    if (!calendarMoves) Pass((DWORD)std::max(0.0, 52000 - (Now() - pressed)));
    if (!SlideByKeys(VK_PRIOR, 4, 1)) return;
    long paints = Paints(pet);
    double t0 = Now();
    if (calendarMoves && ShiftCalendar(120)) {
        Pass(1000);
    } else {
        double left = 62000 - (Now() - pressed);
        if (left > 0) Pass((DWORD)left);
    }
    Note("paints per second before the period: " + std::to_string((Paints(pet) - paints) * 1000.0 / (Now() - t0)));
    int asked = BoxQuestions();
    paints = Paints(pet);
    t0 = Now();
    Pass(5000);
    asked = BoxQuestions() - asked;
    Note("paints per second past the period: " + std::to_string((Paints(pet) - paints) * 1000.0 / (Now() - t0)) +
         ", box questions in 5 s: " + std::to_string(asked));
    Require(asked >= 4 && asked <= 6, "the box is asked about once a second: " + std::to_string(asked) + " in 5 s");
    Check("the run goes on past the period with the box clear", true, Running());
    double ticked = Now();
    Press(ID_RESTART_CHECK);
    Require(WaitFor([] { return PetsLaunched() == 2; }, 20000), "a box ticked then restarts the run");
    Note("box ticked to the fresh pet: " + std::to_string((long)(Now() - ticked)) + " ms");
    Require(Now() - ticked < 3000, "within a second and a pass of the tick, and the restart's closing");
    Check("the restart's run shows running", true, RunShown(true, 5000));
    Press(ID_STOP);
    RunShown(false, 5000);
}

/* The settings stored, the steps (which start the tool, or have it started
   first), then the close. */
void WithStored(const SixKeys& keys, bool start, void (*steps)())
{
    StoreAll(keys);
    if (start && !StartTool()) return;
    steps();
    Check("exit code after the close", 0, CloseTool());
}

/* A row: what is stored, with the tool's defaults where it says nothing
   (x and y -1: no place stored), whether the tool is started before the
   steps, and what runs before anything is stored. */
struct WorkerRow {
    const char* name;
    Runs runs;
    int minutes = 30, box = 1, speed = 333, count = 5; /* stored */
    bool startFirst = false;                           /* the tool started first; else the steps start it */
    void (*steps)() = nullptr;
    void (*before)() = nullptr; /* before the settings are stored; may be null */

    constexpr WorkerRow Minutes(int n) const { return With(*this, &WorkerRow::minutes, n); }
    constexpr WorkerRow Box(int n) const { return With(*this, &WorkerRow::box, n); }
    constexpr WorkerRow Speed(int n) const { return With(*this, &WorkerRow::speed, n); }
    constexpr WorkerRow Count(int n) const { return With(*this, &WorkerRow::count, n); }
    constexpr WorkerRow StartedFirst() const { return With(*this, &WorkerRow::startFirst, true); }
    constexpr WorkerRow Steps(void (*f)()) const { return With(*this, &WorkerRow::steps, f); }
    constexpr WorkerRow Before(void (*f)()) const { return With(*this, &WorkerRow::before, f); }
};
constexpr WorkerRow Worker(const char* name, Runs runs)
{
    WorkerRow r{};
    r.name = name;
    r.runs = runs;
    return r;
}

void WalkWorker(const WorkerRow& row)
{
    if (row.before) row.before();
    WithStored({-1, -1, row.minutes, row.box, row.speed, row.count}, row.startFirst, row.steps);
}

/* The windows come after the launch's first gathering, as a slow pet's do. */
void SlowWindows()
{
    SetStandIn(KELOPET_SHOW_DELAY_MS, 400);
}

#define LAUNCH_PHASE_PASSES "the launch phase's 36 s pass there"
#define RESTART_TAKES_A_MINUTE "a restart comes a real minute after the start"
#define ALL_STARTED_AT_ONCE                                                                                            \
    "the host layer starts a process at once (its mark ProcessesStartInNoTime): all 100 are started before any Stop "  \
    "can come"
#define A_MINUTE_PASSES "a real minute passes there"

// clang-format off
const WorkerRow WORKERS[] = {
    Worker("StartLaunchesGathersPaintsAndStops", BOTH)                                               .Before(SlowWindows).Count(3).StartedFirst().Steps(StartStop),
    Worker("RunStopsByItselfWhenEveryPetHasGone", BOTH)                                              .Count(3).StartedFirst().Steps(EveryPetGone),
    Worker("WithNoPetProgramTheRunEndsAtOnce", BOTH)                                                 .Count(5).Steps(NoPetProgram),
    Worker("PetsThatShowNoWindowEndTheRunWithTheLaunchPhase", BOTH_LONG_ON_WINE(LAUNCH_PHASE_PASSES)).Count(5).Steps(PetsShowNoWindow),
    Worker("StopDuringARestartsClosingEndsTheRun", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE))        .Minutes(1).Count(2).Steps(StopDuringTheRestartsClosing),
    Worker("DialogAnswersWhileAGivenUpStopsWorkerIsHeld", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE)) .Minutes(1).Count(2).Steps(AnswersWhileTheWorkerIsHeld),
    Worker("AnEndedWorkersNoticeLeavesTheNextRunRunning", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE)) .Minutes(1).Count(2).Steps(LateNoticeLeavesTheNextRun),
    Worker("StopDuringTheLaunchOfManyPetsStopsLaunching", WINE_ONLY(ALL_STARTED_AT_ONCE))            .Count(100).Steps(StopDuringALongLaunch),
    Worker("HungPetDoesNotHoldTheOthersOrTheStop", BOTH)                                             .Count(5).Steps(HungPet),
    Worker("RunCommandsActOnTheIdentifierAlone", BOTH)                                               .Count(5).Steps(CommandsByIdentifier),
    /* The probe first: the settings are stored beside it. */
    Worker("PaceHoldsPastTheRestartPeriodWithTheBoxClear", BOTH_LONG_ON_WINE(A_MINUTE_PASSES))       .Before(UseMenuProbe).Minutes(1).Box(0).Count(1).StartedFirst().Steps(PacePastTheRestartPeriod),
    Worker("StopAfterTheRestartPeriodWithTheBoxClearTakesAtOnce", BOTH_LONG_ON_WINE(A_MINUTE_PASSES)).Minutes(1).Box(0).Count(2).StartedFirst().Steps(StopAfterTheRestartPeriod),
};
// clang-format on

} // namespace

SCENARIO(Worker, WORKERS, WalkWorker);
