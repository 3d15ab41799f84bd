/* The stand-in pet itself: its window, its counters and its test options. */
#include "pet/pet.h"
#include "tests/scenarios/host/fixture.h"

namespace {

// Returns null when the start fails or when there is not exactly one pet window, so no other pet
// may be running at the call.
HWND StartOnePet()
{
    InstallPets();
    if (!StartPetByHand() || !WaitForPetWindows(1)) return NULL;
    return FindPetWindow();
}

TEST_F(PetTest, StandInCountsOnlyThePaintsSentToIt)
{
    HWND pet = StartOnePet();
    ASSERT_TRUE(pet != NULL);
    char name[64];
    GetClassNameA(pet, name, sizeof name);
    EXPECT_STREQ("clasdesktop", name);
    GetWindowTextA(pet, name, sizeof name);
    EXPECT_STREQ("kelopet", name);

    /* Its own pace: steps, but no counted paints. */
    hostctl::SleepSim(10 * KELOPET_STEP_MS);
    EXPECT_EQ(0, SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0));
    LRESULT ownSteps = SendMessageA(pet, KELOPET_MSG_STEP_COUNT, 0, 0);
    // Ten step times have passed, but five steps are enough, so late timers do not fail the test.
    EXPECT_GE(ownSteps, 5);

    for (int i = 0; i < 25; ++i) SendMessageA(pet, WM_PAINT, 0, 0);
    EXPECT_EQ(25, SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0));
    // Each sent paint is a step too. The pet's own steps go on meanwhile, hence at least 25 more
    // and not exactly 25.
    EXPECT_GE(SendMessageA(pet, KELOPET_MSG_STEP_COUNT, 0, 0), ownSteps + 25);
}

TEST_F(PetTest, StandInEndsOnTheExitCommandUnlessDeaf)
{
    HWND pet = StartOnePet();
    ASSERT_TRUE(pet != NULL);
    SendMessageA(pet, WM_COMMAND, 104, 0);
    EXPECT_TRUE(IsWindow(pet)) << "another command";
    SendMessageA(pet, WM_COMMAND, KELOPET_CMD_EXIT, 0);
    // The send can return before the process has ended, so the end is waited for.
    EXPECT_TRUE(hostctl::WaitUntil([] { return hostctl::LiveProcesses().empty(); }, 2000));
    EXPECT_FALSE(IsWindow(pet));

    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    pet = StartOnePet();
    ASSERT_TRUE(pet != NULL);
    SendMessageA(pet, WM_COMMAND, KELOPET_CMD_EXIT, 0);
    hostctl::SleepSim(1000);
    EXPECT_TRUE(IsWindow(pet));
    EXPECT_EQ(1u, hostctl::LiveProcesses().size());
}

TEST_F(PetTest, StandInShowsLateWhenAsked)
{
    SetStandIn(KELOPET_SHOW_DELAY_MS, 3000);
    InstallPets();
    ASSERT_TRUE(StartPetByHand());
    hostctl::SleepSim(2000);
    EXPECT_FALSE(IsPetRunning());
    // 2000 ms of the 3000 ms delay have passed; this wait runs to about 5000 ms at most, well
    // beyond it.
    EXPECT_TRUE(hostctl::WaitUntil([] { return IsPetRunning(); }, 3000));
}

TEST_F(PetTest, StandInPaintsSlowlyOrHangsWhenAsked)
{
    SetStandIn(KELOPET_PAINT_DELAY_MS, 400);
    HWND pet = StartOnePet();
    ASSERT_TRUE(pet != NULL);
    uint64_t start = hostctl::NowMs();
    SendMessageA(pet, WM_PAINT, 0, 0);
    // SendMessageA returns only once the paint is done, so the delay lies within the measured
    // time.
    EXPECT_GE(hostctl::NowMs() - start, 400u);
    EXPECT_EQ(1, SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0));
    DWORD pid = 0;
    GetWindowThreadProcessId(pet, &pid);
    EXPECT_FALSE(KeloPetIsHung(pid)) << "a slow pet is not marked hung";

    hostctl::Reset();
    hostctl::RegisterProgram(PET_TEST_EXE, KeloPetMain);
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    pet = StartOnePet();
    ASSERT_TRUE(pet != NULL);
    ASSERT_TRUE(WaitFor([pet] { return PetHung(pet); }, 5000)) << "the first paint marks the hang";
    DWORD_PTR count = 0;
    // A plain SendMessageA would not return while the pet hangs. The timed one gives up after 200
    // ms, and its 0 means failure, not a count of zero.
    EXPECT_EQ(0, SendMessageTimeoutA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0, SMTO_NORMAL, 200, &count))
        << "once hung, it answers nothing";
    std::vector<DWORD> live = hostctl::LiveProcesses();
    // With just one process alive, live[0] is the hung pet.
    ASSERT_EQ(1u, live.size());
    hostctl::KillProcess(live[0]);
    EXPECT_TRUE(hostctl::WaitUntil([] { return !IsPetRunning(); }, 2000)) << "the hang can be ended";
}

} // namespace
