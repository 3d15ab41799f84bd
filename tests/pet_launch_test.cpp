/* Starting pets: how many, and not while one runs. */
#include <climits>

#include "pet/pet.h"
#include "tests/scenarios/host/fixture.h"

namespace {

struct CountCase {
    const char* row;
    int count;
    int started;
};

const CountCase COUNT_CASES[] = {
    {"zero starts one", 0, 1}, {"negative starts one", -5, 1}, {"most negative starts one", INT_MIN, 1}, {"one", 1, 1},
    {"three", 3, 3},
};

TEST_F(PetTest, LaunchStartsTheCountAtLeastOne)
{
    for (const CountCase& c : COUNT_CASES) {
        // Each row needs a world without pets: LaunchPets starts nothing while one runs, and
        // ProcessesStarted is compared with this row's count alone.
        FreshWorldWithPets();
        LaunchPets(c.count);
        EXPECT_EQ(c.started, hostctl::ProcessesStarted()) << c.row;
        EXPECT_TRUE(WaitForPetWindows((size_t)c.started)) << c.row;
        EXPECT_EQ((size_t)c.started, hostctl::LiveProcesses().size()) << c.row;
    }
}

TEST_F(PetTest, NothingIsLaunchedWhileAPetRuns)
{
    InstallPets();
    LaunchPets(1);
    // The window has to be up before the second call, because a pet is recognised by its window,
    // not by its process.
    ASSERT_TRUE(WaitForPetWindows(1));
    LaunchPets(5);
    // A second launch that went through would make this 6.
    EXPECT_EQ(1, hostctl::ProcessesStarted());
    EXPECT_TRUE(WaitForPetWindows(1));
}

TEST_F(PetTest, APetWindowOfAnyOriginStopsTheLaunch)
{
    InstallPets();
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "clasdesktop";
    RegisterClassA(&wc);
    HWND foreign = CreateWindowExA(0, "clasdesktop", "kelopet", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    ASSERT_TRUE(foreign != NULL);
    LaunchPets(3);
    EXPECT_EQ(0, hostctl::ProcessesStarted());
}

TEST_F(PetTest, AMissingExecutableStartsNothing)
{
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", "D:\\Pets"); /* no backslash: D:\Petskelopet.exe */
    LaunchPets(3);
    EXPECT_EQ(0, hostctl::ProcessesStarted());
    EXPECT_TRUE(hostctl::RegistryKeyExists(PET_PROGRAM_KEY));
}

TEST_F(PetTest, ALaterLaunchUsesTheFirstPath)
{
    InstallPets();
    LaunchPets(1);
    ASSERT_TRUE(WaitForPetWindows(1));
    CloseAllPets();
    // A pet left over would itself stop the launch below.
    ASSERT_EQ(0u, Pets().size());
    /* Nothing is installed there; a recomputed path would start nothing. */
    hostctl::SetRegistryString(PET_PROGRAM_KEY, "Path", "E:\\Elsewhere\\");
    LaunchPets(1);
    // Counted over the whole test: one process from each launch.
    EXPECT_EQ(2, hostctl::ProcessesStarted());
    EXPECT_TRUE(WaitForPetWindows(1));
}

} // namespace
