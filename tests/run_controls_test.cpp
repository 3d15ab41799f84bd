// The run-state controls as only the host shows them: each button repainted
// once its style has changed, the Stop's bounded wait, a greyed pick that
// changes nothing (the states themselves are the RunControls scenario, on
// both platforms), and a Stop as the restart period runs out, poked on the
// dialog thread.
#include "dialog/dialog.h"
#include "app/run_controls.h"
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

// The calls that change or repaint the controls, and the waits.
const std::vector<std::string> kControlCalls = {"SetWindowLongA", "InvalidateRect ctl", "WaitForSingleObject"};

// Each button is repainted, erased first, after every change of its style,
// before the next: the child controls get no paint on the host layer, so the
// repaint that shows the user the new state is read from the calls.
void ExpectRepaintedAfterEachChange(const std::vector<std::string>& lines)
{
    for (const std::string button : {"ctl1005" /* Start */, "ctl1004" /* Stop */}) {
        int changes = 0;
        bool pending = false;
        for (const std::string& line : lines) {
            if (line.rfind("SetWindowLongA " + button + " ", 0) == 0) {
                EXPECT_FALSE(pending) << button << " changed again before it was repainted";
                pending = true;
                changes++;
            } else if (line == "InvalidateRect " + button + " 1") {
                pending = false;
            }
        }
        EXPECT_GT(changes, 0) << button << ": its style set";
        EXPECT_FALSE(pending) << button << ": repainted after its last change";
    }
}

// The waits among the lines: the Stop's for the worker, with its bound.
std::vector<std::string> Waits(const std::vector<std::string>& lines)
{
    std::vector<std::string> waits;
    for (const std::string& line : lines)
        if (line.rfind("WaitForSingleObject", 0) == 0) waits.push_back(line);
    return waits;
}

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
    // run state, each repainting what it set.
    void ExpectTwoCallsAgree(bool running)
    {
        TwiceProbe probe;
        hostctl::StartRecording();
        hostctl::RunOnWindowThread(dialog, UpdateTwice, &probe);
        std::vector<std::string> lines = Only(hostctl::StopRecording(), kControlCalls);
        ExpectShows(probe.first, running);
        EXPECT_TRUE(probe.second == probe.first) << "a second call changes nothing";
        ExpectRepaintedAfterEachChange(lines);
        EXPECT_EQ(Waits(lines), std::vector<std::string>{}) << "nothing waited for";
    }
    // A greyed pick: the controls, and the run, as they were.
    void ExpectPickChangesNothing(UINT id, bool running)
    {
        Controls before = Read(dialog);
        Pick(id);
        EXPECT_TRUE(Read(dialog) == before);
        EXPECT_EQ(hostctl::ProgramThreadCount(), running ? 2 : 1) << "the dialog's thread, and a worker while running";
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

// Beside what the RunControls scenario shows on both platforms: each change
// of the run state repaints both buttons after it, the Stop waits for the
// worker within its bound, and a pick of a greyed entry changes nothing. Over
// a pet started by hand the run stays active until stopped.
TEST_F(RunControlsTest, EachChangeRepaintsTheButtonsAndAGreyedPickChangesNothing)
{
    ASSERT_TRUE(APetRunsByHand());
    Start();
    {
        SCOPED_TRACE("right after start-up");
        ExpectTwoCallsAgree(false);
    }
    {
        SCOPED_TRACE("idle: Stop is greyed, its pick changes nothing");
        ExpectPickChangesNothing(ID_STOP, false);
    }
    {
        SCOPED_TRACE("Start from the system menu");
        std::vector<std::string> lines = Pick(ID_START);
        ExpectShows(Read(dialog), true);
        EXPECT_EQ(hostctl::ProgramThreadCount(), 2) << "one worker";
        ExpectRepaintedAfterEachChange(lines);
        ExpectTwoCallsAgree(true);
    }
    {
        SCOPED_TRACE("running: Start is greyed, its pick changes nothing");
        ExpectPickChangesNothing(ID_START, true);
    }
    {
        SCOPED_TRACE("Stop button");
        hostctl::StartRecording();
        hostctl::Click(Control(ID_STOP));
        ASSERT_TRUE(hostctl::WaitUntil([&] { return !Running(); }, 2000));
        Settle();
        std::vector<std::string> lines = Only(hostctl::StopRecording(), kControlCalls);
        EXPECT_EQ(Waits(lines), std::vector<std::string>{"WaitForSingleObject 5000"})
            << "the worker waited for, bounded";
        ExpectShows(Read(dialog), false);
        ExpectRepaintedAfterEachChange(lines);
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
    ASSERT_TRUE(AllPainted(2, 20000));
    ASSERT_TRUE(ReachesMainLoop()); // where the period is checked

    StopProbe probe;
    hostctl::RunOnWindowThread(dialog, ShiftThenStop, &probe);
    EXPECT_FALSE(probe.held) << "the Stop found the worker ended";
    {
        SCOPED_TRACE("right after the one Stop");
        ExpectShows(probe.afterStop, false);
        std::vector<std::string> lines = Only(probe.lines, kControlCalls);
        EXPECT_EQ(Waits(lines), std::vector<std::string>{"WaitForSingleObject 5000"})
            << "the worker waited for, bounded";
        ExpectRepaintedAfterEachChange(lines);
    }
    {
        SCOPED_TRACE("Start can be chosen again");
        std::vector<std::string> lines = Pick(ID_START);
        ExpectShows(Read(dialog), true);
        EXPECT_EQ(hostctl::ProgramThreadCount(), 2) << "one worker";
        ExpectRepaintedAfterEachChange(lines);
    }
    Pick(ID_STOP);
    ExpectShows(Read(dialog), false);
    Close();
}

} // namespace
