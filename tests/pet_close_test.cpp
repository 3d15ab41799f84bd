/* Closing every pet: willing, deaf and hung pets, and pets whose process can't
   be opened or ended, which are left alone rather than tried for ever. */
#include "tests/pet_fixture.h"

namespace {

enum Fault { NO_FAULT, CANT_OPEN, CANT_END };

struct CloseCase {
    const char* row;
    const char* option; /* stand-in option set to 1, or null */
    Fault fault;
    int pets;
    size_t left;            /* pet windows, and live pet processes, afterwards */
    uint64_t minElapsedMs;  /* simulated time CloseAllPets at least takes */
};

const CloseCase CLOSE_CASES[] = {
    {"willing pets", NULL, NO_FAULT, 3, 0, 0},
    /* The exit command alone ends them. */
    {"willing pets, process can't be opened", NULL, CANT_OPEN, 2, 0, 0},
    {"willing pets that couldn't be ended", NULL, CANT_END, 2, 0, 0},
    /* Each is given its full wait, then ended. */
    {"deaf pets", KELOPET_IGNORE_EXIT, NO_FAULT, 2, 0, 2 * PET_EXIT_WAIT_MS},
    /* The send runs out, and it is ended. */
    {"hung pet", KELOPET_HANG_IN_PAINT, NO_FAULT, 1, 0, PET_EXIT_SEND_MS},
    {"deaf pet, process can't be opened", KELOPET_IGNORE_EXIT, CANT_OPEN, 1, 1, PET_EXIT_WAIT_MS},
    {"deaf pet that can't be ended", KELOPET_IGNORE_EXIT, CANT_END, 1, 1, PET_EXIT_WAIT_MS},
    {"hung pet that can't be ended", KELOPET_HANG_IN_PAINT, CANT_END, 1, 1, PET_EXIT_SEND_MS},
    {"hung pet, process can't be opened", KELOPET_HANG_IN_PAINT, CANT_OPEN, 1, 1, PET_EXIT_SEND_MS},
};

void SetFault(Fault fault, bool on)
{
    if (fault == CANT_OPEN) hostctl::FailOpenProcess(on);
    if (fault == CANT_END) hostctl::FailTerminateProcess(on);
}

/* A hung stand-in stops answering once its first paint has come. */
bool WaitUntilHung(HWND pet)
{
    return hostctl::WaitUntil(
        [pet] {
            DWORD_PTR steps = 0;
            return SendMessageTimeoutA(pet, KELOPET_MSG_STEP_COUNT, 0, 0, SMTO_NORMAL, 100, &steps) == 0;
        },
        5000);
}

TEST_F(PetTest, CloseAllPetsEndsEveryPetItCan)
{
    for (const CloseCase& c : CLOSE_CASES) {
        FreshWorldWithPets(200);
        if (c.option) SetStandInOption(c.option, 1);
        LaunchPets(c.pets);
        ASSERT_TRUE(WaitForPetWindows((size_t)c.pets)) << c.row;
        if (c.option && strcmp(c.option, KELOPET_HANG_IN_PAINT) == 0) {
            ASSERT_TRUE(WaitUntilHung(FindPetWindow())) << c.row;
        }

        SetFault(c.fault, true);
        uint64_t start = hostctl::NowMs();
        CloseAllPets();
        EXPECT_GE(hostctl::NowMs() - start, c.minElapsedMs) << c.row;
        EXPECT_EQ(c.left, CountPetWindows()) << c.row;
        EXPECT_EQ(c.left, hostctl::LiveProcesses().size()) << c.row;

        /* What was left alone goes at the next call, once the fault is gone. */
        SetFault(c.fault, false);
        CloseAllPets();
        EXPECT_EQ(0u, CountPetWindows()) << c.row << ", second call";
        EXPECT_TRUE(hostctl::LiveProcesses().empty()) << c.row << ", second call";
    }
}

TEST_F(PetTest, APetLeftAloneDoesNotKeepTheOthers)
{
    InstallPets();
    SetStandInOption(KELOPET_IGNORE_EXIT, 1);
    ASSERT_TRUE(StartPet());
    ASSERT_TRUE(WaitForPetWindows(1));
    HWND deaf = FindPetWindow();
    SetStandInOption(KELOPET_IGNORE_EXIT, 0);
    ASSERT_TRUE(StartPet());
    ASSERT_TRUE(StartPet());
    ASSERT_TRUE(WaitForPetWindows(3));

    hostctl::FailTerminateProcess(true);
    CloseAllPets();
    PetWindowList left;
    CollectPetWindows(&left);
    EXPECT_EQ(PetWindowList{deaf}, left);
    EXPECT_EQ(1u, hostctl::LiveProcesses().size());
}

/* A pet window of the caller's own process is asked to exit but never ended
   with its process, which is the caller's own. */
TEST_F(PetTest, APetWindowOfOurOwnProcessIsOnlyAsked)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "clasdesktop";
    RegisterClassA(&wc);
    HWND own = CreateWindowExA(0, "clasdesktop", "kelopet", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(own != NULL);
    InstallPets();
    ASSERT_TRUE(StartPet());
    ASSERT_TRUE(WaitForPetWindows(2));

    CloseAllPets();
    EXPECT_TRUE(IsWindow(own));
    EXPECT_EQ(1u, CountPetWindows());
    EXPECT_TRUE(hostctl::LiveProcesses().empty());
}

} // namespace
