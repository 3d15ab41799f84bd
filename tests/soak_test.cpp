// Soak runs of the whole program on the sped-up clock: many pets at the
// fastest setting, many Start/Stop cycles, many timed restarts. After each,
// the tool holds no more threads or kernel handles than before its first run,
// and every pet it launched has been closed or is still listed.
#include <cstdio>
#include <string>
#include <vector>

#include "run_fixture.h"

namespace {

class SoakTest : public RunFixture {
protected:
    // The tool's own threads and handles while it is idle.
    struct Usage {
        int threads, handles;
    };
    static Usage Now() { return Usage{hostctl::ToolThreadCount(), hostctl::ToolHandleCount()}; }
    static void Report(const char* what, Usage before, Usage during, Usage after)
    {
        std::printf("[soak] %s: tool threads %d / %d running / %d after, handles %d / %d running / %d after, "
                    "sim %llu ms\n",
                    what, before.threads, during.threads, after.threads, before.handles, during.handles,
                    after.handles, (unsigned long long)hostctl::NowMs());
    }
    // The counters see the run: its worker and the worker's handle.
    static void ExpectRunSeen(Usage before, Usage during)
    {
        EXPECT_EQ(during.threads, before.threads + 1);
        EXPECT_GE(during.handles, before.handles + 1);
    }
    static void ExpectNoGrowth(Usage before, Usage after)
    {
        EXPECT_EQ(after.threads, before.threads) << "no worker is left behind";
        EXPECT_EQ(after.handles, before.handles) << "no handle is left open";
    }
    // Every launched pet is still alive with its window listed, or was closed.
    static void ExpectEveryPetAccountedFor(size_t alive)
    {
        EXPECT_EQ(hostctl::LiveProcesses().size(), alive);
        EXPECT_EQ(Pets().size(), alive);
    }
};

TEST_F(SoakTest, HundredPetsAtOneMillisecond)
{
    // A paint's 1 s bound is 20 ms of real time at speed 50, which a hundred
    // pet threads under a sanitizer can miss; at 10 it is 100 ms.
    hostctl::SetClockSpeed(10);
    Store(KEY_LAUNCH_COUNT, 100);
    Store(KEY_UPDATE_SPEED, 0); // 1 ms
    Start();
    Usage before = Now();
    hostctl::Click(Item(IDC_START));
    ASSERT_TRUE(Becomes(true, 5000));
    ASSERT_TRUE(hostctl::WaitUntil([] { return Pets().size() == 100; }, 30000));
    // Launched pets are gathered at once or by the first re-collection.
    ASSERT_TRUE(hostctl::WaitUntil(
        [] {
            for (HWND pet : Pets())
                if (Paints(pet) == 0) return false;
            return true;
        },
        20000));
    PetWindowList pets = Pets();
    std::vector<LRESULT> first;
    for (HWND pet : pets) first.push_back(Paints(pet));
    uint64_t t0 = hostctl::NowMs();
    hostctl::SleepSim(10000);
    // Every pet keeps being painted: each has been painted again, however
    // slowly the hundred-pet ticks come on a loaded machine.
    EXPECT_TRUE(hostctl::WaitUntil(
        [&] {
            for (size_t i = 0; i < pets.size(); i++)
                if (Paints(pets[i]) <= first[i]) return false;
            return true;
        },
        60000));
    Usage during = Now();
    uint64_t ran = hostctl::NowMs() - t0;
    LRESULT least = -1;
    for (size_t i = 0; i < pets.size(); i++) {
        LRESULT got = Paints(pets[i]) - first[i];
        if (least < 0 || got < least) least = got;
    }
    std::printf("[soak] 100 pets, 1 ms: fewest paints of one pet in %llu sim ms: %ld\n", (unsigned long long)ran,
                (long)least);
    EXPECT_GT(least, 0) << "every pet keeps being painted";
    EXPECT_TRUE(Running());

    hostctl::Click(Item(IDC_STOP));
    ASSERT_TRUE(Becomes(false, 10000));
    Usage after = Now();
    Report("100 pets at 1 ms", before, during, after);
    ExpectRunSeen(before, during);
    ExpectNoGrowth(before, after);
    EXPECT_EQ(hostctl::ProcessesStarted(), 100);
    ExpectEveryPetAccountedFor(100);
    Close();
    EXPECT_EQ(Stored(KEY_LAUNCH_COUNT), 100);
    EXPECT_EQ(Stored(KEY_UPDATE_SPEED), 0);
}

TEST_F(SoakTest, TwoHundredStartStopCyclesWithTenPets)
{
    Store(KEY_LAUNCH_COUNT, 10);
    Store(KEY_UPDATE_SPEED, 200); // 3 ms
    Start();
    Usage before = Now(), during = before;
    const int cycles = 200;
    for (int i = 0; i < cycles; i++) {
        hostctl::Click(Item(IDC_START));
        ASSERT_TRUE(Becomes(true, 5000)) << "cycle " << i;
        // The Stop lands at a different point of the run each time: at once,
        // within a tick, or after some ticks.
        hostctl::SleepSim((uint64_t)(i % 7) * 3);
        if (i == 1) during = Now();
        hostctl::Click(Item(IDC_STOP));
        ASSERT_TRUE(Becomes(false, 10000)) << "cycle " << i;
        if (i == 0) {
            ASSERT_TRUE(hostctl::WaitUntil([] { return Pets().size() == 10; }, 20000));
        }
    }
    Usage after = Now();
    Report("start/stop cycles with 10 pets", before, during, after);
    ExpectRunSeen(before, during);
    ExpectNoGrowth(before, after);
    EXPECT_EQ(hostctl::ProcessesStarted(), 10) << "later runs gather the running pets";
    ExpectEveryPetAccountedFor(10);
    LRESULT least = -1;
    for (HWND pet : Pets()) {
        LRESULT got = Paints(pet);
        if (least < 0 || got < least) least = got;
    }
    EXPECT_GT(least, 0) << "every pet was painted by some run";
    Close();
}

// The restart rule as the worker applies it, with RestartMinutes 1: each run
// takes its start from its first call of time; the restart is posted after the
// first pass whose time is more than 60 s past it (so 61 whole seconds), and
// not after an earlier pass. Read from the moments the tool called time and
// posted, so a test that looks late under load can't make a restart look early.
void ExpectRestartsOnTime(const std::vector<hostctl::Moment>& moments, int restarts)
{
    const std::string restart = "PostMessageA dialog WM_COMMAND 40001 0";
    int seen = 0;
    bool haveStart = false;
    long long start = 0, last = 0, previous = 0;
    uint64_t startMs = 0;
    int passes = 0;
    for (const hostctl::Moment& m : moments) {
        if (m.what.compare(0, 5, "time ") == 0) {
            long long t = std::stoll(m.what.substr(5));
            if (!haveStart) {
                haveStart = true;
                start = t;
                startMs = m.simMs;
                passes = 0;
            } else {
                previous = passes > 0 ? last : start;
                last = t;
                passes++;
            }
        } else if (m.what == restart) {
            seen++;
            ASSERT_TRUE(haveStart && passes > 0) << "restart " << seen << " with no pass before it";
            EXPECT_GT(last - start, 60) << "restart " << seen << " came early";
            EXPECT_LE(previous - start, 60) << "restart " << seen << " missed an earlier pass past the period";
            EXPECT_GE(m.simMs - startMs, 60000u) << "restart " << seen << " posted within the period";
            haveStart = false;
        }
    }
    EXPECT_GE(seen, restarts);
}

TEST_F(SoakTest, TwentyTimedRestarts)
{
    hostctl::SetClockSpeed(200);
    Store(KEY_LAUNCH_COUNT, 3);
    Store(KEY_RESTART_MINUTES, 1);
    Store(KEY_RESTART_ENABLED, 1);
    Store(KEY_UPDATE_SPEED, 500); // 31 ms
    Start();
    Usage before = Now();
    hostctl::StartTimeline();
    hostctl::Click(Item(IDC_START));
    ASSERT_TRUE(Becomes(true, 5000));
    const int restarts = 20;
    for (int k = 1; k <= restarts; k++) {
        // Each restart closes the three pets and launches three new ones.
        ASSERT_TRUE(hostctl::WaitUntil([k] { return hostctl::ProcessesStarted() >= 3 * (k + 1); }, 120000))
            << "restart " << k;
        EXPECT_LE(hostctl::LiveProcesses().size(), 3u) << "the old pets were closed, restart " << k;
    }
    ExpectRestartsOnTime(hostctl::StopTimeline(), restarts);
    ASSERT_TRUE(hostctl::WaitUntil([] { return Pets().size() == 3; }, 20000));
    EXPECT_TRUE(Running());
    Usage during = Now();
    hostctl::Click(Item(IDC_STOP));
    ASSERT_TRUE(Becomes(false, 10000));
    Usage after = Now();
    Report("timed restarts", before, during, after);
    ExpectRunSeen(before, during);
    ExpectNoGrowth(before, after);
    EXPECT_EQ(hostctl::ProcessesStarted(), 3 * (restarts + 1));
    ExpectEveryPetAccountedFor(3);
    Close();
    EXPECT_EQ(Stored(KEY_RESTART_MINUTES), 1);
    EXPECT_EQ(Stored(KEY_RESTART_ENABLED), 1);
}

} // namespace
