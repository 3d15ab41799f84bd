/* The fast-forward worker and its run controls, driven as a user drives
   them: Start launches LaunchCount pets and paints every one once per
   interval from the first re-collection, Stop ends the run within the tick
   under way and closes no pet, also once the restart period has passed with
   the box clear, Start with pets running launches nothing and paints them a
   tick later, the run ends by itself at the tick after every pet has gone,
   a hung pet holds each tick for its 1 s bound until Windows takes it for
   hung and then neither the others nor the Stop, and the run commands act
   on their identifier alone, from anyone. The pace itself, across the
   slider, is the Pace scenario's. */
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

void NoPetProgram()
{
    SetPetPath(REG_SZ, StandInFolder() + "nowhere\\" + '\0');
    if (!StartTool()) return;
    Press(ID_START);
    if (!Require(RunShown(true, 2000), "the run starts")) return;
    Pass(3000);
    Check("the run waits", true, Running());
    Check("pet windows", (size_t)0, Pets().size());
    Check("pets launched", 0, PetsLaunched());
    Press(ID_STOP);
    Require(RunShown(false, Within(250)), "the 250 ms poll sees the cleared flag");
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
    SetPetPath(REG_SZ, StandInFolder() + "nowhere\\" + '\0');
    if (!StartTool()) return;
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

/* The settings stored, the steps (which start the tool, or have it started
   first), then the close. */
void WithStored(const SixKeys& keys, bool start, void (*steps)())
{
    StoreAll(keys);
    if (start && !StartTool()) return;
    steps();
    Check("exit code after the close", 0, CloseTool());
}

} // namespace

ROW(Worker, StartLaunchesGathersPaintsAndStops, BOTH)
{
    /* The windows come after the launch's first gathering, as a slow pet's do. */
    SetStandIn(KELOPET_SHOW_DELAY_MS, 400);
    WithStored({-1, -1, 30, 1, 333, 3}, true, StartStop);
}
ROW(Worker, RunStopsByItselfWhenEveryPetHasGone, BOTH)
{
    WithStored({-1, -1, 30, 1, 333, 3}, true, EveryPetGone);
}
ROW(Worker, WithNoPetProgramTheRunWaitsUntilStopped, BOTH)
{
    WithStored({-1, -1, 30, 1, 333, 5}, false, NoPetProgram);
}
ROW(Worker, HungPetDoesNotHoldTheOthersOrTheStop, BOTH)
{
    WithStored({-1, -1, 30, 1, 333, 5}, false, HungPet);
}
ROW(Worker, RunCommandsActOnTheIdentifierAlone, BOTH)
{
    WithStored({-1, -1, 30, 1, 333, 5}, false, CommandsByIdentifier);
}
ROW(Worker, StopAfterTheRestartPeriodWithTheBoxClearTakesAtOnce, BOTH_LONG_ON_WINE("a real minute passes there"))
{
    WithStored({-1, -1, 1, 0, 333, 2}, true, StopAfterTheRestartPeriod);
}
