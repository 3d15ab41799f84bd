/* The host backend as GoogleTest fixtures, for the host-only tests in tests/
   (recorded call sequences, pokes on the dialog thread, the pet code on the
   layer): the same fresh world and the same driving functions as a scenario
   row, with the host's own handles beside them. Expected values are the
   scenario side's (scenario.h) and the stand-in's (kelopet.h), or written
   in the test, as in a row: none comes from the product's headers.

   The program's file-scope state (control caches, the settings path) lives
   for the test process, so each test starts the program once; ctest runs
   every test in a process of its own. */
#ifndef TESTS_SCENARIOS_HOST_FIXTURE_H
#define TESTS_SCENARIOS_HOST_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/testctl.h"
#include "tests/scenarios/host/backend.h"
#include "tests/scenarios/scenario.h"
#include "tools/kelopet/kelopet.h"

/* Where the stand-in is installed on the host. */
#define PET_TEST_DIR "D:\\Pets\\"
#define PET_TEST_EXE PET_TEST_DIR "kelopet.exe"

/* The pet code alone: a fresh simulated world with the stand-in registered
   as a program, not yet named by the registry. */
class PetTest : public ::testing::Test {
protected:
    void SetUp() override { BeginHostWorld(); }
    void TearDown() override { hostctl::Reset(); }
};

/* The registry names the stand-in's folder as the pet program's. */
inline void InstallPets()
{
    SetPetPath(REG_SZ, std::string(PET_TEST_DIR) + '\0');
}
/* A fresh world for one row of a table, with the stand-in installed. */
inline void FreshWorldWithPets()
{
    BeginHostWorld();
    InstallPets();
}
/* Until exactly n pet windows exist, and still so a moment later, which
   also shows that no further ones come up. */
inline bool WaitForPetWindows(size_t n, uint64_t timeoutSimMs = 5000)
{
    if (!WaitFor([n] { return Pets().size() == n; }, (DWORD)timeoutSimMs)) return false;
    Pass(500);
    return Pets().size() == n;
}

/* A registered program of the test's own, started as someone other than
   the tool would. */
inline bool StartOtherProgram(const char* exe)
{
    STARTUPINFOA startup;
    PROCESS_INFORMATION info;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    memset(&info, 0, sizeof info);
    if (!CreateProcessA(exe, NULL, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) return false;
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return true;
}

/* The tool in a fresh folder with the stand-in installed: a scenario row's
   world (BeginHostRow), driven through the same functions. */
class ToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginHostRow();
        file = HostSettingsPath();
        dir = HostFolder();
    }
    void TearDown() override
    {
        if (dialog && hostctl::ProgramRunning()) Close();
        EndHostRow();
    }

    void Start()
    {
        ASSERT_TRUE(StartTool());
        dialog = HostDialog();
    }
    void Close()
    {
        EXPECT_EQ(CloseTool(), 0);
        dialog = nullptr;
    }

    /* Once the timeline was started ahead of the run: the worker has checked
       the restart period once (its second call of time; the first takes its
       start) and gone back into its main loop, where it sleeps in the next
       tick. A test that stops the run from here knows the worker checks the
       period once more before it sees the run flag. */
    static bool ReachesMainLoop()
    {
        std::string toolSleep = " pid " + std::to_string(hostctl::ProgramProcessId());
        return hostctl::WaitUntil(
            [&toolSleep] {
                int calls = 0;
                for (const hostctl::Moment& m : hostctl::Timeline()) {
                    if (m.what.compare(0, 5, "time ") == 0) calls++;
                    bool toolSleeps =
                        m.what.compare(0, 6, "Sleep ") == 0 && m.what.size() > toolSleep.size() &&
                        m.what.compare(m.what.size() - toolSleep.size(), toolSleep.size(), toolSleep) == 0;
                    if (calls >= 2 && toolSleeps) return true;
                }
                return false;
            },
            60000);
    }
    /* The tool has no thread left but its dialog's: the worker has ended. */
    static bool WorkerEnds()
    {
        return hostctl::WaitUntil([] { return hostctl::ProgramThreadCount() == 1; }, 60000);
    }

    /* Recorded lines that start with one of the prefixes. */
    static std::vector<std::string> Only(const std::vector<std::string>& lines, std::vector<std::string> prefixes)
    {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            for (const std::string& p : prefixes)
                if (line.compare(0, p.size(), p) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }

    std::string dir, file;
    HWND dialog = nullptr;
};

/* The tool with the stand-in installed, for the tests that make runs. */
class RunFixture : public ToolTest {
protected:
    static bool PetsAre(size_t n)
    {
        return WaitFor([n] { return ::Pets().size() == n; }, 20000);
    }
    /* The pet has been painted at least n more times than from. */
    static bool PaintedOn(HWND pet, LRESULT from, LRESULT n)
    {
        return WaitFor([=] { return ::Paints(pet) >= from + n; }, 60000);
    }

    void StartRun()
    {
        Press(ID_START);
        ASSERT_TRUE(RunShown(true, 5000));
    }
};

#endif
