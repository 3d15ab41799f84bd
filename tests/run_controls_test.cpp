// The run-state controls as only the host shows them: the calls each change
// of the run state makes (the states themselves are the RunControls
// scenario, on both platforms), and a Stop as the restart period runs out,
// poked on the dialog thread.
#include "app/app.h"
#include "dialog/dialog.h"
#include "app/sysmenu.h"
#include "pet/pet.h"
#include "pet/worker.h"
#include "tests/scenarios/host/fixture.h"
#include "tools/kelopet/kelopet.h"

namespace {

#define PETS_DIR "D:\\Pets\\"
#define PETS_EXE PETS_DIR "kelopet.exe"

// The buttons' styles as the dialog template makes them.
const DWORD kStartStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
const DWORD kStopStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The four controls as the program left them.
struct Controls {
    DWORD startStyle, stopStyle;
    UINT startMenu, stopMenu; // GetMenuState of the system-menu entries
};

Controls Read(HWND dialog)
{
    HMENU menu = GetSystemMenu(dialog, FALSE);
    return Controls{(DWORD)GetWindowLongA(GetDlgItem(dialog, ID_START), GWL_STYLE),
                    (DWORD)GetWindowLongA(GetDlgItem(dialog, ID_STOP), GWL_STYLE),
                    GetMenuState(menu, ID_START, MF_BYCOMMAND), GetMenuState(menu, ID_STOP, MF_BYCOMMAND)};
}

// What the controls must show for the run state, every other bit untouched.
void ExpectShows(const Controls& c, bool running)
{
    EXPECT_EQ(c.startStyle, kStartStyle | (running ? WS_DISABLED : 0)) << std::hex << c.startStyle;
    EXPECT_EQ(c.stopStyle, kStopStyle | (running ? 0 : WS_DISABLED)) << std::hex << c.stopStyle;
    EXPECT_EQ(c.startMenu, running ? (UINT)MF_GRAYED : (UINT)MF_ENABLED) << "MF_GRAYED, not MF_DISABLED";
    EXPECT_EQ(c.stopMenu, running ? (UINT)MF_ENABLED : (UINT)MF_GRAYED) << "MF_GRAYED, not MF_DISABLED";
}

bool operator==(const Controls& a, const Controls& b)
{
    return a.startStyle == b.startStyle && a.stopStyle == b.stopStyle && a.startMenu == b.startMenu &&
           a.stopMenu == b.stopMenu;
}

// The lines one UpdateRunControls call records for the run state.
std::vector<std::string> UpdateLines(bool running)
{
    char start[64], stop[64];
    std::snprintf(start, sizeof start, "SetWindowLongA ctl1005 %d 0x%08X", GWL_STYLE,
                  (unsigned)(kStartStyle | (running ? WS_DISABLED : 0)));
    std::snprintf(stop, sizeof stop, "SetWindowLongA ctl1004 %d 0x%08X", GWL_STYLE,
                  (unsigned)(kStopStyle | (running ? 0 : WS_DISABLED)));
    return {start,
            stop,
            running ? "EnableMenuItem 1005 0x1" : "EnableMenuItem 1005 0x0",
            running ? "EnableMenuItem 1004 0x0" : "EnableMenuItem 1004 0x1",
            "InvalidateRect ctl1005 1",
            "InvalidateRect ctl1004 1"};
}

// The calls that change or repaint the controls, and the run's own; the
// stand-in pets' repaints of themselves are left out.
const std::vector<std::string> kControlCalls = {"SetWindowLongA", "EnableMenuItem", "InvalidateRect ctl",
                                                "CreateThread", "WaitForSingleObject"};

// Two calls on the dialog thread with nothing changed in between: what the
// first left, and what the second.
struct TwiceProbe {
    Controls first, second;
};
void UpdateTwice(void* p)
{
    TwiceProbe* probe = (TwiceProbe*)p;
    UpdateRunControls();
    probe->first = Read(GetMainDialog());
    UpdateRunControls();
    probe->second = Read(GetMainDialog());
}

class RunControlsTest : public ToolTest {
protected:
    bool Running() { return !hostctl::Enabled(Control(ID_START)); }

    // Calls UpdateRunControls twice in a row and checks that both show the
    // run state and record the same calls.
    void ExpectTwoCallsAgree(bool running)
    {
        TwiceProbe probe;
        hostctl::StartRecording();
        hostctl::RunOnWindowThread(dialog, UpdateTwice, &probe);
        std::vector<std::string> lines = Only(hostctl::StopRecording(), kControlCalls);
        ExpectShows(probe.first, running);
        EXPECT_TRUE(probe.second == probe.first) << "a second call changes nothing";
        std::vector<std::string> once = UpdateLines(running), twice = once;
        twice.insert(twice.end(), once.begin(), once.end());
        EXPECT_EQ(lines, twice);
    }

    // Posts a system-menu pick and waits until it has been handled; the
    // platform refuses a pick of a greyed entry.
    std::vector<std::string> Pick(UINT id)
    {
        hostctl::StartRecording();
        hostctl::PickSystemMenu(dialog, id);
        Settle();
        return Only(hostctl::StopRecording(), kControlCalls);
    }
};

// The calls behind what the RunControls scenario shows on both platforms:
// each change of the run state, and none for a pick of a greyed entry. Over
// a pet started by hand the run stays active until stopped.
TEST_F(RunControlsTest, TheCallsOfEachStateChangeAndNoneForAGreyedPick)
{
    ASSERT_TRUE(APetRunsByHand());
    // Every Stop here must find the worker ended within its 5000 ms; at this
    // speed that bound is half a real second, so a loaded machine doesn't make
    // it run out.
    hostctl::SetClockSpeed(10);
    Start();
    {
        SCOPED_TRACE("right after start-up");
        ExpectTwoCallsAgree(false);
    }
    {
        SCOPED_TRACE("idle: Stop is greyed, its pick is refused");
        EXPECT_EQ(Pick(ID_STOP), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("Start from the system menu");
        std::vector<std::string> lines = Pick(ID_START);
        std::vector<std::string> expected = UpdateLines(true);
        expected.insert(expected.begin(), "CreateThread");
        EXPECT_EQ(lines, expected) << "styles, menu states, then both buttons repainted";
        ExpectTwoCallsAgree(true);
    }
    {
        SCOPED_TRACE("running: Start is greyed, its pick is refused");
        EXPECT_EQ(Pick(ID_START), std::vector<std::string>{});
    }
    {
        SCOPED_TRACE("Stop button");
        hostctl::StartRecording();
        hostctl::Click(Control(ID_STOP));
        ASSERT_TRUE(hostctl::WaitUntil([&] { return !Running(); }, 2000));
        Settle();
        std::vector<std::string> lines = Only(hostctl::StopRecording(), kControlCalls);
        std::vector<std::string> expected = UpdateLines(false);
        expected.insert(expected.begin(), "WaitForSingleObject 5000");
        EXPECT_EQ(lines, expected);
    }
    Close();
}

// A Stop as the restart period runs out, with the box clear: the worker, past
// its period, asks the box after every pass, and the dialog thread answers
// nothing while it waits in the Stop. The one Stop still shows idle.
struct StopProbe {
    bool held = true;
    Controls afterStop{};
    std::vector<std::string> lines;
};
void ShiftThenStop(void* p)
{
    StopProbe* probe = (StopProbe*)p;
    hostctl::ShiftCalendar(120);
    hostctl::StartRecording();
    SendMessageA(GetMainDialog(), WM_COMMAND, MAKEWPARAM(ID_STOP, 0), 0);
    probe->lines = hostctl::StopRecording();
    probe->held = IsFastForwardRunning();
    probe->afterStop = Read(GetMainDialog());
}

TEST_F(RunControlsTest, AStopAfterTheRestartPeriodShowsIdleAtOnce)
{
    hostctl::RegisterProgram(PETS_EXE, KeloPetMain);
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", PETS_DIR);
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 2);
    StoreSetting(SJIS_KEY_RESTART_MINUTES, 1);
    StoreSetting(SJIS_KEY_RESTART_ENABLED, 0);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, 900); // 501 ms: the worker is mostly asleep in a tick
    Start();
    hostctl::StartTimeline();
    hostctl::Click(Control(ID_START));
    ASSERT_TRUE(hostctl::WaitUntil([&] { return Running(); }, 5000));
    ASSERT_TRUE(hostctl::WaitUntil(
        [] {
            PetWindowList pets;
            CollectPetWindows(&pets);
            if (pets.size() != 2) return false;
            for (HWND pet : pets)
                if (SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0) == 0) return false;
            return true;
        },
        20000));
    ASSERT_TRUE(ReachesMainLoop()); // where the period is checked

    StopProbe probe;
    hostctl::RunOnWindowThread(dialog, ShiftThenStop, &probe);
    EXPECT_FALSE(probe.held) << "the Stop found the worker ended";
    {
        SCOPED_TRACE("right after the one Stop");
        ExpectShows(probe.afterStop, false);
        std::vector<std::string> expected = UpdateLines(false);
        expected.insert(expected.begin(), "WaitForSingleObject 5000");
        EXPECT_EQ(Only(probe.lines, kControlCalls), expected);
    }
    {
        SCOPED_TRACE("Start can be chosen again");
        std::vector<std::string> lines = Pick(ID_START);
        std::vector<std::string> expected = UpdateLines(true);
        expected.insert(expected.begin(), "CreateThread");
        EXPECT_EQ(lines, expected);
        ExpectShows(Read(dialog), true);
    }
    Pick(ID_STOP);
    ExpectShows(Read(dialog), false);
    Close();
}

} // namespace
