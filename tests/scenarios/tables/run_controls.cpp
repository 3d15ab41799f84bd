/* The run-state controls: the Start and Stop buttons and their system-menu
   entries follow the run state, whichever way the run was started or
   stopped, and a greyed entry can't be chosen. Under Wine the menu is read,
   and chosen through, by the probe build of the tool. */
#include "tests/scenarios/scenario.h"

namespace {

/* The buttons' styles as the dialog template makes them. */
const DWORD START_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
const DWORD STOP_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

enum Action { NOTHING, PICK_START, PICK_STOP, PRESS_START, PRESS_STOP };

struct Step {
    const char* name;
    Action action;
    bool running;      /* what the four controls show afterwards */
    int commands = -1; /* menu commands received in all so far; -1: not counted */
};

struct ControlsRow {
    const char* name;
    Runs runs;
    std::vector<Step> steps;
};

const ControlsRow CONTROLS[] = {
    {"ButtonsAndMenuEntriesFollowTheRunStateAndGreyedPicksDoNothing",
     BOTH,
     {{"right after start-up", NOTHING, false},
      {"idle: Stop is greyed, its pick does nothing", PICK_STOP, false},
      {"Start from the system menu", PICK_START, true},
      {"running: Start is greyed, its pick does nothing", PICK_START, true},
      {"the Stop button", PRESS_STOP, false},
      {"the Start button", PRESS_START, true},
      {"Stop from the system menu", PICK_STOP, false}}},
    /* Enter on a greyed entry leaves the menu open and sends nothing; on an
       enabled one it sends its command once. */
    {"AMenuPickSendsOneCommandAndNoneFromAGreyedEntry",
     WINE_ONLY("the host layer's pick is its own code (its mark MenuPickIsTheLayersOwn), which sends the command or "
               "refuses it; the host's "
               "RunControlsTest holds a greyed pick by the controls and threads it leaves as they were"),
     {{"right after start-up", NOTHING, false, 0},
      {"the greyed Stop", PICK_STOP, false, 0},
      {"Start", PICK_START, true, 1},
      {"the greyed Start", PICK_START, true, 1},
      {"Stop", PICK_STOP, false, 2}}},
};

/* Every other style bit untouched, BS_DEFPUSHBUTTON on Start only; entries
   MF_GRAYED, not MF_DISABLED. */
void ExpectShows(const std::string& when, bool running)
{
    Check(when + ": Start button style", START_STYLE | (running ? WS_DISABLED : 0), Style(ID_START));
    Check(when + ": Stop button style", STOP_STYLE | (running ? 0 : WS_DISABLED), Style(ID_STOP));
    Check(when + ": Start entry", running ? (UINT)MF_GRAYED : 0u, MenuEntryState(ID_START));
    Check(when + ": Stop entry", running ? 0u : (UINT)MF_GRAYED, MenuEntryState(ID_STOP));
}

void WalkControls(const ControlsRow& row)
{
    /* Over a pet started by hand the run stays active until stopped, so
       both run states hold still while they are looked at. */
    UseMenuProbe();
    if (!APetRunsByHand()) return;
    if (!StartTool()) return;
    for (const Step& step : row.steps) {
        switch (step.action) {
        case NOTHING: break;
        case PICK_START: PickMenu(ID_START); break;
        case PICK_STOP: PickMenu(ID_STOP); break;
        case PRESS_START: Press(ID_START); break;
        case PRESS_STOP: Press(ID_STOP); break;
        }
        RunShown(step.running, 5000);
        /* The buttons' styles change before the menu entries do. */
        if (!Settle()) return;
        ExpectShows(step.name, step.running);
        if (step.commands >= 0)
            Check(std::string(step.name) + ": menu commands received", step.commands, MenuCommandsReceived());
    }
    Check("exit code after the close", 0, CloseTool());
}

} // namespace

SCENARIO(RunControls, CONTROLS, WalkControls);
