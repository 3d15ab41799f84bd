/* Closing every pet: willing, deaf and hung pets (just hung, or long enough
   for Windows to take them for hung), and pets whose process can't be opened
   or ended, which are left alone rather than tried for ever. */
#include "pet/pet.h"
#include "tests/scenarios/host/fixture.h"

namespace {

enum Fault { NO_FAULT, CANT_OPEN, CANT_END };
/* How long a pet hung in its paint has been so: just entered, or more than
   the 5 s after which Windows takes it for hung. */
enum Hang { NOT_HUNG, JUST_HUNG, TAKEN_FOR_HUNG };

struct CloseCase {
    const char* row;
    const char* option; /* stand-in option set to 1, or null */
    Fault fault;
    int pets;
    size_t left;        /* pet windows, and live pet processes, afterwards */
    uint64_t elapsedMs; /* simulated time CloseAllPets takes, neither more nor less */
    Hang hang;
};

/* The bounds, in ms: the exit command's send 5000, the wait for the process
   after it 5000, the wait after ending it 5000, a window's grace after its
   process has gone 500. */
const CloseCase CLOSE_CASES[] = {
    {"willing pets", NULL, NO_FAULT, 3, 0, 0, NOT_HUNG},
    /* The exit command alone ends them. */
    {"willing pets, process can't be opened", NULL, CANT_OPEN, 2, 0, 0, NOT_HUNG},
    {"willing pets that couldn't be ended", NULL, CANT_END, 2, 0, 0, NOT_HUNG},
    /* Each is given its full wait, then ended. */
    {"deaf pets", KELOPET_IGNORE_EXIT, NO_FAULT, 2, 0, 2 * 5000, NOT_HUNG},
    /* Not yet taken for hung: the send runs out, and it is ended. */
    {"hung pet", KELOPET_HANG_IN_PAINT, NO_FAULT, 1, 0, 5000, JUST_HUNG},
    /* Taken for hung: the command is not waited for at all. */
    {"pets taken for hung", KELOPET_HANG_IN_PAINT, NO_FAULT, 2, 0, 0, TAKEN_FOR_HUNG},
    /* Left alone after the wait for its window and the grace. */
    {"deaf pet, process can't be opened", KELOPET_IGNORE_EXIT, CANT_OPEN, 1, 1, 5000 + 500, NOT_HUNG},
    {"deaf pet that can't be ended", KELOPET_IGNORE_EXIT, CANT_END, 1, 1, 5000 + 5000 + 500, NOT_HUNG},
    {"hung pet that can't be ended", KELOPET_HANG_IN_PAINT, CANT_END, 1, 1, 5000 + 5000 + 500, JUST_HUNG},
    {"pet taken for hung that can't be ended", KELOPET_HANG_IN_PAINT, CANT_END, 1, 1, 5000 + 500, TAKEN_FOR_HUNG},
    {"hung pet, process can't be opened", KELOPET_HANG_IN_PAINT, CANT_OPEN, 1, 1, 5000 + 500, JUST_HUNG},
    {"pet taken for hung, process can't be opened", KELOPET_HANG_IN_PAINT, CANT_OPEN, 1, 1, 500, TAKEN_FOR_HUNG},
};

void SetFault(Fault fault, bool on)
{
    if (fault == CANT_OPEN) hostctl::FailOpenProcess(on);
    if (fault == CANT_END) hostctl::FailTerminateProcess(on);
}

/* On the exact clock the closing takes the sum of the waits it makes: a
   longer one, or a command left waiting at a pet taken for hung, shows. */
TEST_F(PetTest, CloseAllPetsEndsEveryPetItCan)
{
    for (const CloseCase& c : CLOSE_CASES) {
        FreshWorldWithPets();
        if (c.option) SetStandIn(c.option, 1);
        LaunchPets(c.pets);
        ASSERT_TRUE(WaitForPetWindows((size_t)c.pets)) << c.row;
        PetWindowList pets;
        CollectPetWindows(&pets);
        if (c.hang != NOT_HUNG) {
            for (HWND pet : pets) ASSERT_TRUE(WaitFor([pet] { return PetHung(pet); }, 5000)) << c.row;
        }
        if (c.hang == TAKEN_FOR_HUNG) {
            hostctl::SleepSim(6000);
        }

        SetFault(c.fault, true);
        /* As on the worker, the only caller, which holds the timer at 1 ms:
           at the default tick each poll's Sleep would last a whole one. */
        timeBeginPeriod(1);
        uint64_t start = hostctl::NowMs();
        CloseAllPets();
        EXPECT_EQ(c.elapsedMs, hostctl::NowMs() - start) << c.row;
        timeEndPeriod(1);
        EXPECT_EQ(c.left, Pets().size()) << c.row;
        EXPECT_EQ(c.left, hostctl::LiveProcesses().size()) << c.row;

        /* What was left alone goes at the next call, once the fault is gone. */
        SetFault(c.fault, false);
        CloseAllPets();
        EXPECT_EQ(0u, Pets().size()) << c.row << ", second call";
        EXPECT_TRUE(hostctl::LiveProcesses().empty()) << c.row << ", second call";
    }
}

/* Each pet's process is opened with every right (PROCESS_ALL_ACCESS of the
   Windows XP headers), before its exit command. */
TEST_F(PetTest, EachPetIsOpenedWithAllAccessBeforeItIsAsked)
{
    InstallPets();
    LaunchPets(2);
    ASSERT_TRUE(WaitForPetWindows(2));
    hostctl::StartRecording();
    CloseAllPets();
    std::vector<std::string> steps;
    for (const std::string& line : hostctl::StopRecording()) {
        if (line.compare(0, 12, "OpenProcess ") == 0) steps.push_back(line);
        if (line.find(" WM_COMMAND 105 0") != std::string::npos) steps.push_back("exit command");
    }
    EXPECT_EQ(
        (std::vector<std::string>{"OpenProcess 0x1F0FFF", "exit command", "OpenProcess 0x1F0FFF", "exit command"}),
        steps);
}

TEST_F(PetTest, APetLeftAloneDoesNotKeepTheOthers)
{
    InstallPets();
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(WaitForPetWindows(1));
    HWND deaf = FindPetWindow();
    SetStandIn(KELOPET_IGNORE_EXIT, 0);
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(WaitForPetWindows(3));

    hostctl::FailTerminateProcess(true);
    CloseAllPets();
    PetWindowList left;
    CollectPetWindows(&left);
    EXPECT_EQ(PetWindowList{deaf}, left);
    EXPECT_EQ(1u, hostctl::LiveProcesses().size());
}

/* A deaf program that shows a pet's window is ended only when its file is
   the pet program's, "kelopet.exe" in any case, as Windows names files; any
   other is left running. */
TEST_F(PetTest, OnlyThePetProgramIsEndedWhenItStays)
{
    const struct {
        const char* exe;
        bool ended;
    } rows[] = {
        {"D:\\Pets\\kelopet.exe", true},      {"D:\\Upper\\KeloPet.EXE", true},    {"D:\\Others\\notapet.exe", false},
        {"D:\\Others\\xkelopet.exe", false},  {"D:\\Others\\kelopet.exe2", false}, {"D:\\Others\\kelopet", false},
        {"D:\\kelopet.exe\\tool.exe", false},
    };
    for (const auto& row : rows) {
        FreshWorldWithPets();
        hostctl::RegisterProgram(row.exe, KeloPetMain);
        SetStandIn(KELOPET_IGNORE_EXIT, 1);
        ASSERT_TRUE(StartOtherProgram(row.exe)) << row.exe;
        ASSERT_TRUE(WaitForPetWindows(1)) << row.exe;
        CloseAllPets();
        EXPECT_EQ(row.ended ? 0u : 1u, hostctl::LiveProcesses().size()) << row.exe;
        EXPECT_EQ(row.ended ? 0u : 1u, Pets().size()) << row.exe;
    }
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
    ASSERT_TRUE(StartPetByHand());
    ASSERT_TRUE(WaitForPetWindows(2));

    CloseAllPets();
    EXPECT_TRUE(IsWindow(own));
    EXPECT_EQ(1u, Pets().size());
    EXPECT_TRUE(hostctl::LiveProcesses().empty());
}

} // namespace
