// The fast-forward worker as only the host layer shows it: the calls it makes
// (recorded), pokes on the dialog thread, and a pet program of the test's
// own. What a user sees of a run is the Worker scenario
// (tests/scenarios/tables/worker.cpp), which runs here and under Wine.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <map>

#include "app/app.h"
#include "dialog/dialog.h"
#include "pet/pet.h"
#include "pet/worker.h"
#include "settings/run_params.h"
#include "tests/scenarios/host/fixture.h"
#include "tests/scenarios/pace.h"
#include "tools/kelopet/kelopet.h"

namespace {

const char* const kPostStop = "PostMessageA dialog WM_COMMAND 1004 0";
const char* const kPostRestart = "PostMessageA dialog WM_COMMAND 40001 0";

class WorkerTest : public RunFixture {
protected:
    bool BecomesIdle(uint64_t withinSimMs) { return RunShown(false, withinSimMs); }
    /* Waits until a tick of the main loop begins over every listed pet: its
       first paint goes to the first pet, after a paint to the last one showed
       that the whole list was gathered. */
    static bool FullTickBegins()
    {
        PetWindowList pets = Pets();
        if (pets.empty()) return false;
        auto paintOf = [](HWND pet) {
            char line[96];
            std::snprintf(line, sizeof line, "SendMessageTimeoutA %s#%lx WM_PAINT", KELOPET_CLASS,
                          (unsigned long)(uintptr_t)pet);
            return std::string(line);
        };
        const std::string first = paintOf(pets.front()), last = paintOf(pets.back());
        bool sawLast = false;
        hostctl::TakeRecording();
        return hostctl::WaitUntil(
            [&] {
                for (const std::string& line : hostctl::TakeRecording()) {
                    if (line.compare(0, last.size(), last) == 0) sawLast = true;
                    else if (sawLast && line.compare(0, first.size(), first) == 0) return true;
                }
                return false;
            },
            120000);
    }

    static bool Seen(const char* line)
    {
        return hostctl::WaitUntil(
            [line] {
                for (const std::string& l : hostctl::TakeRecording()) Kept().push_back(l);
                for (const std::string& l : Kept())
                    if (l == line) return true;
                return false;
            },
            120000);
    }
    static std::vector<std::string>& Kept()
    {
        static std::vector<std::string> kept;
        return kept;
    }
    /* A run of ten pets whose every paint outlasts its 1 s bound, caught as a
       tick begins: that tick takes about 10 s, twice the stop's wait. */
    void StartLongTick()
    {
        StoreSetting(SJIS_KEY_LAUNCH_COUNT, 10);
        StoreSetting(SJIS_KEY_UPDATE_SPEED, 0);
        SetStandIn(KELOPET_PAINT_DELAY_MS, 3000);
        Start();
        hostctl::StartRecording();
        StartRun();
        ASSERT_TRUE(PetsAre(10));
        ASSERT_TRUE(FullTickBegins());
    }
    static int Count(const std::vector<std::string>& lines, const std::string& prefix)
    {
        int n = 0;
        for (const std::string& l : lines)
            if (l.compare(0, prefix.size(), prefix) == 0) n++;
        return n;
    }
};

// What the calls show of a run that is started, stopped and started again
// over the running pets; what a user sees of it is Worker.* in the scenarios.
TEST_F(WorkerTest, StoppedRunPostsNothingAndRaisesTheTimerForTheRunOnly)
{
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 3);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, 333); // 10 ms
    Start();
    hostctl::StartRecording();
    StartRun();
    ASSERT_TRUE(AllPainted(3, 20000));
    hostctl::Click(Control(ID_STOP));
    ASSERT_TRUE(BecomesIdle(1000));
    std::vector<std::string> lines = hostctl::StopRecording();
    EXPECT_EQ(Count(lines, "PostMessageA"), 0) << "a stopped run posts nothing";
    EXPECT_EQ(hostctl::ProcessesStarted(), 3);
    EXPECT_EQ(hostctl::TimerPeriodRequests(), (std::vector<int>{1, -1})) << "1 ms resolution for the run only";

    StartRun();
    HWND first = Pets()[0];
    EXPECT_TRUE(PaintedOn(first, Paints(first), 6)) << "the pets running are painted at once";
    hostctl::Click(Control(ID_STOP));
    ASSERT_TRUE(BecomesIdle(1000));
    EXPECT_EQ(hostctl::ProcessesStarted(), 3) << "Start with pets running launches none";
    Close();
}

// The run's own end comes as a posted Stop.
TEST_F(WorkerTest, RunStopsByItselfByPostingStopWhenEveryPetHasGone)
{
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 2);
    Start();
    hostctl::StartRecording();
    hostctl::StartTimeline();
    StartRun();
    ASSERT_TRUE(AllPainted(2, 20000));
    ASSERT_TRUE(ReachesMainLoop()); // past the launch phase, which would wait for pets to come back
    for (DWORD pid : hostctl::LiveProcesses()) hostctl::KillProcess(pid);
    EXPECT_TRUE(Seen(kPostStop));
    EXPECT_TRUE(BecomesIdle(2000)) << "the posted Stop releases the ended worker";
    Close();
}

// A pet program that shows a window for its first three instances only.
std::atomic<int> g_instances{0};
int ThreeWindowsOnly(HINSTANCE i, HINSTANCE p, LPSTR c, int s)
{
    if (g_instances++ >= 3) {
        Sleep(INFINITE);
        return 0;
    }
    return KeloPetMain(i, p, c, s);
}

// The tool's moments in the timeline that begin with what, at their ms.
std::vector<uint64_t> ToolMoments(const std::string& what)
{
    const std::string tool = " pid " + std::to_string(hostctl::ProgramProcessId());
    std::vector<uint64_t> at;
    for (const hostctl::Moment& m : hostctl::Timeline())
        if (m.what.compare(0, what.size(), what) == 0 && m.what.size() > tool.size() &&
            m.what.compare(m.what.size() - tool.size(), tool.size(), tool) == 0)
            at.push_back(m.simMs);
    return at;
}

// The launch phase on the exact clock: a poll every 250 ms while no pet
// window is there; from the first pass that finds one, ticks; a gathering
// afresh at the first pass more than 3000 ms after the last, twelve times;
// then the main loop at its interval.
TEST_F(WorkerTest, FewerWindowsThanLaunchCountEndTheLaunchPhaseAfterTwelveRecollections)
{
    hostctl::RegisterProgram(PET_TEST_EXE, ThreeWindowsOnly);
    SetStandIn(KELOPET_SHOW_DELAY_MS, 900); // no window for the first four polls
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 5);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, 500); // 31 ms
    Start();
    hostctl::StartTimeline();
    uint64_t pressed = hostctl::NowMs();
    StartRun();
    // Nothing else gathers windows meanwhile: the test only waits.
    ASSERT_TRUE(ReachesMainLoop());
    hostctl::SleepSim(4000); // longer than a re-collection period, in the main loop
    EXPECT_EQ(ToolMoments("Sleep 250 "), (std::vector<uint64_t>{pressed, pressed + 250, pressed + 500, pressed + 750}))
        << "a poll every 250 ms while no window is there";
    std::vector<uint64_t> ticks = ToolMoments("Sleep 31 ");
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks[0], pressed + 1000) << "the first pass that finds a window ticks";
    // One gathering after the launch and twelve re-collections, each at the
    // first pass past 3000 ms after the last; the main loop never gathers again.
    std::vector<uint64_t> gatherings = ToolMoments("EnumWindows ");
    ASSERT_EQ(gatherings.size(), 13u);
    EXPECT_EQ(gatherings[0], pressed);
    for (size_t i = 1; i < gatherings.size(); i++) {
        EXPECT_GT(gatherings[i] - gatherings[i - 1], 3000u) << "re-collection " << i;
        EXPECT_LE(gatherings[i] - gatherings[i - 1], 3000u + 31u)
            << "re-collection " << i << ", at the first pass past 3 s";
    }
    std::vector<HWND> pets = Pets();
    ASSERT_EQ(pets.size(), 3u);
    EXPECT_TRUE(Running());
    // The main loop runs on with the three at its interval, not at the
    // launch phase's pace.
    EXPECT_EQ(ToolMsPerTick(pets[2], 6, 31), 31.0) << "the main loop runs on with the three";
    Close();
}

// A Stop that comes as the restart period runs out: the worker, past its
// period, would ask the check box while the dialog thread waits for it in the
// Stop, and the dialog thread answers nothing then.
struct StopProbe {
    bool heldAfterStop = false;
    bool idleShown = false;
    bool askedTwice = false;
};
void ShiftThenStop(void* p)
{
    StopProbe* probe = (StopProbe*)p;
    hostctl::ShiftCalendar(120);
    SendMessageA(GetMainDialog(), WM_COMMAND, MAKEWPARAM(ID_STOP, 0), 0);
    probe->heldAfterStop = IsFastForwardRunning();
    HWND dialog = GetMainDialog();
    probe->idleShown = hostctl::Enabled(GetDlgItem(dialog, ID_START)) && !hostctl::Enabled(GetDlgItem(dialog, ID_STOP));
}

const char* const kAskBox = "SendMessageTimeoutA ctl1011 BM_GETCHECK";

// Either way the box stands, the one Stop ends the run: it finds the worker
// ended, the controls show idle at once, and nothing is restarted or closed.
class StopAsThePeriodRunsOut : public WorkerTest {
public:
    void Run(int boxTicked)
    {
        StoreSetting(SJIS_KEY_LAUNCH_COUNT, 2);
        StoreSetting(SJIS_KEY_RESTART_MINUTES, 1);
        StoreSetting(SJIS_KEY_RESTART_ENABLED, boxTicked);
        StoreSetting(SJIS_KEY_UPDATE_SPEED, 900); // 504 ms: the worker is mostly asleep in a tick
        Start();
        hostctl::StartTimeline();
        StartRun();
        ASSERT_TRUE(AllPainted(2, 20000));
        ASSERT_TRUE(ReachesMainLoop()); // where the period is checked
        StopProbe probe;
        hostctl::StartRecording();
        hostctl::RunOnWindowThread(dialog, ShiftThenStop, &probe);
        EXPECT_FALSE(probe.heldAfterStop) << "the Stop found the worker ended";
        EXPECT_TRUE(probe.idleShown) << "the controls show idle after the one Stop";
        Pass(2000); // anything the worker had left to do would show by now
        std::vector<std::string> lines = hostctl::StopRecording();
        EXPECT_EQ(Count(lines, "PostMessageA"), 0) << "no restart, no second Stop";
        EXPECT_EQ(Count(lines, "TerminateProcess"), 0);
        EXPECT_EQ(hostctl::ProcessesStarted(), 2);
        EXPECT_EQ(Pets().size(), 2u) << "the pets keep running";
        EXPECT_EQ(hostctl::ProgramThreadCount(), 1);
        Close();
    }
};
TEST_F(StopAsThePeriodRunsOut, WithTheBoxClear)
{
    Run(0);
}
TEST_F(StopAsThePeriodRunsOut, WithTheBoxTickedTheStopWins)
{
    Run(1);
}

// The dialog thread is busy (it handles nothing) from before the period runs
// out: the worker's question goes unanswered, counts as a clear box, and the
// run goes on; a Stop then still finds the worker ended.
void BusyUntilAskedTwiceThenStop(void* p)
{
    StopProbe* probe = (StopProbe*)p;
    hostctl::TakeRecording();
    hostctl::ShiftCalendar(120);
    int asked = 0;
    bool paintedBetween = false;
    bool ok = hostctl::WaitUntil(
        [&] {
            for (const std::string& line : hostctl::TakeRecording()) {
                if (line.compare(0, strlen(kAskBox), kAskBox) == 0) asked++;
                else if (asked == 1 && line.find(" WM_PAINT ") != std::string::npos) paintedBetween = true;
            }
            return asked >= 2 && paintedBetween;
        },
        20000);
    probe->askedTwice = ok;
    SendMessageA(GetMainDialog(), WM_COMMAND, MAKEWPARAM(ID_STOP, 0), 0);
    probe->heldAfterStop = IsFastForwardRunning();
}

TEST_F(WorkerTest, AnUnansweredQuestionCountsAsAClearBoxAndHoldsNeitherTheRunNorTheStop)
{
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 2);
    StoreSetting(SJIS_KEY_RESTART_MINUTES, 1);
    StoreSetting(SJIS_KEY_RESTART_ENABLED, 1);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, 333); // 10 ms
    Start();
    hostctl::StartTimeline();
    StartRun();
    ASSERT_TRUE(AllPainted(2, 20000));
    ASSERT_TRUE(ReachesMainLoop());
    StopProbe probe;
    hostctl::StartRecording();
    hostctl::RunOnWindowThread(dialog, BusyUntilAskedTwiceThenStop, &probe);
    EXPECT_TRUE(probe.askedTwice) << "asked, painted on, asked again, all while the dialog thread was busy";
    EXPECT_FALSE(probe.heldAfterStop) << "the Stop found the worker ended";
    std::vector<std::string> lines = hostctl::StopRecording();
    EXPECT_EQ(Count(lines, "PostMessageA"), 0) << "the unanswered box restarts nothing";
    EXPECT_EQ(Count(lines, "TerminateProcess"), 0);
    EXPECT_EQ(hostctl::ProcessesStarted(), 2);
    EXPECT_EQ(Pets().size(), 2u) << "no pet was closed";
    EXPECT_TRUE(BecomesIdle(1000));
    Close();
}

// A tick longer than the Stop's wait: the wait runs out with the handle held,
// the period runs out meanwhile, and the worker, finding the flag cleared at
// its check, asks nothing and restarts nothing, though the box is ticked; its
// end reaches the dialog, which shows idle with no second press.
void StopThenShift(void* p)
{
    SendMessageA(GetMainDialog(), WM_COMMAND, MAKEWPARAM(ID_STOP, 0), 0);
    ((StopProbe*)p)->heldAfterStop = IsFastForwardRunning();
    hostctl::ShiftCalendar(120);
}

TEST_F(WorkerTest, AStopThatOutlivesItsWaitStillPreventsTheRestart)
{
    StoreSetting(SJIS_KEY_RESTART_MINUTES, 1);
    StoreSetting(SJIS_KEY_RESTART_ENABLED, 1);
    StartLongTick();
    ASSERT_FALSE(HasFatalFailure());
    StopProbe probe;
    hostctl::RunOnWindowThread(dialog, StopThenShift, &probe);
    ASSERT_TRUE(probe.heldAfterStop) << "the wait ran out";
    ASSERT_TRUE(WorkerEnds());
    std::vector<std::string> lines = hostctl::StopRecording();
    EXPECT_EQ(Count(lines, kAskBox), 0) << "the box is not asked once the flag is cleared";
    EXPECT_EQ(Count(lines, "PostMessageA dialog WM_COMMAND"), 0) << "no restart, no Stop command";
    EXPECT_EQ(hostctl::ProcessesStarted(), 10);
    EXPECT_TRUE(BecomesIdle(1000)) << "the controls catch up once the worker has ended";
    Close();
}

TEST_F(WorkerTest, RestartComesAtTheFirstPassMoreThanTheRestartPeriodAfterTheWorkerBegan)
{
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, 2);
    StoreSetting(SJIS_KEY_RESTART_MINUTES, 1);
    SetStandIn(KELOPET_SHOW_DELAY_MS, 20000); // a launch phase of about 20 s, which counts
    StoreSetting(SJIS_KEY_UPDATE_SPEED, 700); // 126 ms: a minute of recorded ticks, few of them
    Start();
    // Start at the top of a second, so the worker's start second is known.
    hostctl::WaitUntil([] { return hostctl::NowMs() % 1000 < 50; }, 2000);
    time_t started = time(NULL);
    hostctl::StartRecording();
    StartRun();
    ASSERT_TRUE(Seen(kPostRestart));
    time_t restarted = time(NULL);
    EXPECT_GE(restarted - started, 61);
    EXPECT_LE(restarted - started, 62);
    std::vector<std::string> untilRestart(Kept().begin(), std::find(Kept().begin(), Kept().end(), kPostRestart));
    EXPECT_EQ(Count(untilRestart, "CreateProcessA"), 2) << "one launch before the restart";
    EXPECT_EQ(Count(untilRestart, "TerminateProcess"), 0) << "the pets closed when asked";
    EXPECT_TRUE(hostctl::WaitUntil([] { return hostctl::ProcessesStarted() == 4; }, 30000));
    EXPECT_EQ(hostctl::LiveProcesses().size(), 2u) << "the old pets were closed";
    Close();
}

// A tick run on the dialog thread over a list with dead entries, side by side
// and at the end.
struct TickProbe {
    PetWindowList list;
};
void RunOneTick(void* p)
{
    FastForwardTick(&((TickProbe*)p)->list);
}

// The paints each probe window got, as a pet counts them: WM_PAINT, 0, 0.
std::map<HWND, int> ProbePaints;
LRESULT CALLBACK CountPaints(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_PAINT && wParam == 0 && lParam == 0) ++ProbePaints[window];
    return DefWindowProcA(window, msg, wParam, lParam);
}

TEST_F(WorkerTest, TickRemovesDeadEntriesInPlaceAndPaintsOnlyLiveOnes)
{
    Start();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountPaints;
    wc.lpszClassName = "TickProbe";
    RegisterClassA(&wc);
    auto make = [] { return CreateWindowExA(0, "TickProbe", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL); };
    HWND a = make(), dead1 = make(), dead2 = make(), b = make(), dead3 = make();
    DestroyWindow(dead1);
    DestroyWindow(dead2);
    DestroyWindow(dead3);
    TickProbe probe;
    probe.list = {a, dead1, dead2, b, dead3};
    probe.list.reserve(16);
    const HWND* storage = probe.list.data();
    ProbePaints.clear();
    hostctl::RunOnWindowThread(dialog, RunOneTick, &probe);
    EXPECT_EQ(probe.list, (PetWindowList{a, b}));
    EXPECT_EQ(probe.list.data(), storage) << "removed in place";
    EXPECT_EQ(ProbePaints, (std::map<HWND, int>{{a, 1}, {b, 1}})) << "one paint for each live window";
    Close();
}

// Closing while the worker is in the middle of a tick longer than the stop's
// wait: the settings are still saved, and the worker, which then goes on to
// the restart check, finds its lock alive.
TEST_F(WorkerTest, CloseWhileTheWorkerOutlivesTheStopWaitSavesAndExitsZero)
{
    StartLongTick();
    ASSERT_FALSE(HasFatalFailure());
    hostctl::CloseByUser(dialog);
    EXPECT_EQ(hostctl::WaitForProgramExit(), 0);
    dialog = nullptr;
    EXPECT_EQ(Stored(SJIS_KEY_LAUNCH_COUNT), 10);
    EXPECT_EQ(Stored(SJIS_KEY_UPDATE_SPEED), 0);
    EXPECT_EQ(Stored(SJIS_KEY_RESTART_MINUTES), 30);
}

// The parameter locks stay when the close sequence finds that a worker
// outlived the stop's wait.
void CloseThenRead(void* p)
{
    OnClose(GetMainDialog());
    *(bool*)p = IsFastForwardRunning();
    if (!*(bool*)p) return; // the test fails on this; the getters below need a live worker
    // Would abort on a deleted lock.
    GetLaunchCount();
    GetUpdateInterval();
    GetRestartMinutes();
}

TEST_F(WorkerTest, ParameterLocksOutliveTheSaveWhileAWorkerRuns)
{
    StartLongTick();
    ASSERT_FALSE(HasFatalFailure());
    bool held = false;
    hostctl::RunOnWindowThread(dialog, CloseThenRead, &held);
    ASSERT_TRUE(held) << "the worker outlived the stop's wait";
    hostctl::StopRecording();
    hostctl::Reset();
    dialog = nullptr;
}

} // namespace
