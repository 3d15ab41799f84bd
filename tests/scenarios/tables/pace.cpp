/* The main job, as a user sees it: each pet painted once per the interval
   the label shows, at the slider's ends and between, with the slider moved
   by its keys during a run and between runs, for one pet and for a hundred,
   also with one of them hung. On the host every tick's sleep is the interval
   shown and the rate is 1000 / interval within a percent; under Wine the
   rate is the tool's against a bare loop of the same calls, in alternated
   rounds (pace.h). */
#include <algorithm>

#include "tests/scenarios/pace.h"
#include "tools/kelopet/kelopet.h"

namespace {

/* How a leg moves the slider, by its keys: while the run goes on, right
   before the tool's window in every round (and back while it is stopped);
   or while no run is active, before the leg. */
enum When { DURING_THE_RUN, BETWEEN_RUNS };

struct Leg {
    When when;
    UINT key; /* VK_NEXT: +100, VK_PRIOR: -100, VK_RIGHT: +10, VK_LEFT: -10 */
    int presses;
    int intervalMs; /* what the label shows afterwards: 10^(position / 333), truncated */
};

struct PaceRow {
    const char* name;
    Runs runs;
    int pets, position, intervalMs; /* stored; and what the label shows */
    std::vector<Leg> legs;
};

UINT Opposite(UINT key)
{
    switch (key) {
    case VK_NEXT: return VK_PRIOR;
    case VK_PRIOR: return VK_NEXT;
    case VK_RIGHT: return VK_LEFT;
    default: return VK_RIGHT;
    }
}

void WalkPace(const PaceRow& row)
{
    StoreAll({-1, -1, 30, 1, row.position, row.pets});
    /* The windows come after the launch's first gathering, as a slow pet's do. */
    SetStandIn(KELOPET_SHOW_DELAY_MS, 400);
    if (!StartTool()) return;
    Check("the label", IntervalLabel(row.intervalMs), Label(ID_SPEED_LABEL));
    /* Late first paints fail the row, and its pace is judged all the same. */
    ExpectFirstPaintsAfterLaunch("Start", (size_t)row.pets, row.intervalMs);
    if (!Require(AllPainted((size_t)row.pets, 60000), "every pet painted")) return;
    Press(ID_STOP);
    if (!Require(RunShown(false, Within((DWORD)row.intervalMs)), "Stop shows idle within the tick under way") &&
        !RunShown(false, 60000))
        return;
    std::vector<HWND> pets = Pets();
    ExpectPace("at " + std::to_string(row.intervalMs) + " ms", ToolAgainstBareLoop(pets));
    int shown = row.intervalMs;
    for (const Leg& leg : row.legs) {
        std::string what = std::to_string(leg.intervalMs) + " ms, the slider moved ";
        PaceRounds o;
        if (leg.when == DURING_THE_RUN) {
            what += "during the run";
            o.beforeTool = [&leg] { return SlideByKeys(leg.key, leg.presses, leg.intervalMs); };
            o.afterStop = [&leg, shown] { return SlideByKeys(Opposite(leg.key), leg.presses, shown); };
        } else {
            what += "between runs";
            if (!SlideByKeys(leg.key, leg.presses, leg.intervalMs)) return;
            shown = leg.intervalMs;
        }
        ExpectPace(what, ToolAgainstBareLoop(pets, o));
    }
    /* A close during a run ends it within the tick under way. */
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), "the last run starts")) return;
    Check("the close during a run ends the tool within the tick under way", 0, CloseTool(Within((DWORD)shown)));
}

/* From the slider's one end to the other and back into the middle. */
const std::vector<Leg> SWEEP = {
    {DURING_THE_RUN, VK_NEXT, 5, 31},  {BETWEEN_RUNS, VK_NEXT, 5, 31},     {DURING_THE_RUN, VK_NEXT, 5, 1006},
    {BETWEEN_RUNS, VK_NEXT, 5, 1006},  {DURING_THE_RUN, VK_PRIOR, 3, 126}, {BETWEEN_RUNS, VK_PRIOR, 6, 15},
    {DURING_THE_RUN, VK_RIGHT, 1, 17},
};

#define SWEEP_ON_THE_HOST                                                                                              \
    "a second a tick at the slider's end: minutes of real time under Wine, where the benchmark measures the range"

const PaceRow ROWS[] = {
    /* At 31 ms the sleep is most of a tick under Wine; moved to 15 ms by
       Page Up in the middle of every round. */
    {"OnePetFollowsTheSliderMovedDuringTheRun", BOTH, 1, 500, 31, {{DURING_THE_RUN, VK_PRIOR, 1, 15}}},
    {"OnePetAcrossTheSlider", HOST_ONLY(SWEEP_ON_THE_HOST), 1, 0, 1, SWEEP},
    {"HundredPetsAcrossTheSlider", HOST_ONLY(SWEEP_ON_THE_HOST), 100, 0, 1, SWEEP},
};

SCENARIO(Pace, ROWS, WalkPace);

/* A hundred pets started by hand, the last of them hung in its first paint:
   Start gathers them all. Until Windows takes it for hung (5 s without
   looking at its messages) each tick waits the 1 s bound of its paint;
   after, it holds no tick at all, and the others keep the interval. The
   tool is up first, so that the two ticks timed come within those 5 s. */
void HundredWithOneHung()
{
    if (!StartTool()) return;
    for (int i = 0; i < 99; i++)
        if (!Require(StartPetByHand(), "a healthy pet started")) return;
    if (!Require(WaitFor([] { return Pets().size() == 99; }, 60000), "99 pet windows")) return;
    std::vector<HWND> healthyPets = Pets();
    HWND healthy = healthyPets[0];
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 100; }, 10000), "the hung pet")) return;
    std::vector<HWND> pets = Pets();
    HWND hung = NULL;
    for (HWND pet : pets)
        if (std::find(healthyPets.begin(), healthyPets.end(), pet) == healthyPets.end()) hung = pet;
    if (!Require(WaitFor([hung] { return PetHung(hung); }, 10000), "the pet enters its hang")) return;

    long before = Paints(healthy);
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), "the run starts")) return;
    ExpectTicksHeldByAHungPet("100 pets, one hung", healthy, before, 100);

    /* Well past the 5 s: taken for hung from here. */
    Pass(6000);
    Press(ID_STOP);
    if (!Require(RunShown(false, Within(100)), "Stop within the tick under way") && !RunShown(false, 60000)) return;
    /* Paced where the sleep is most of a tick: at 100 ms a hundred sends
       through the wineserver take longer than the sleep, and a load that
       comes and goes between the tool's window and the bare loop's moves a
       round's ratio by a fifth. Three pages on, 795 ms, they are an eighth
       of the tick. */
    if (!SlideByKeys(VK_NEXT, 3, 795)) return;
    PaceRounds o;
    o.counted = healthy;
    if (RealTime()) o.rounds = o.moreRounds = 5;
    o.windowTicks = 3;
    ExpectPace("the 99 beside the hung one at 795 ms", ToolAgainstBareLoop(pets, o));
    Check("exit code after the close", 0, CloseTool());
}

} // namespace

ROW(Pace, HundredPetsWithOneHungKeepTheirPace, BOTH)
{
    StoreAll({-1, -1, 30, 1, 666, 100});
    HundredWithOneHung();
}
