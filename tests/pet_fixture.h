/* Shared set-up of the pet tests: a fresh simulated world with the stand-in pet
   installed at PET_TEST_DIR, and helpers to start and watch pets. */
#ifndef TESTS_PET_FIXTURE_H
#define TESTS_PET_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "pet/pet.h"
#include "platform/host/testctl.h"
#include "tools/kelopet/kelopet.h"

#define PET_TEST_DIR "D:\\Pets\\"
#define PET_TEST_EXE PET_TEST_DIR "kelopet.exe"

class PetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
        ForgetPetExecutablePath();
        hostctl::RegisterProgram(PET_TEST_EXE, KeloPetMain);
        hostctl::SetClockSpeed(50);
    }
    void TearDown() override
    {
        hostctl::Reset();
        ForgetPetExecutablePath();
    }
};

inline void InstallPets() { hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, PET_TEST_DIR); }

/* A fresh world for one row of a table, with the stand-in installed. The
   program's registration outlives Reset, as an installed program would. */
inline void FreshWorldWithPets(double clockSpeed)
{
    hostctl::Reset();
    hostctl::SetClockSpeed(clockSpeed);
    InstallPets();
}

inline void SetStandInOption(const char* name, DWORD value)
{
    hostctl::SetRegistryDword(KELOPET_OPTIONS_KEY, name, value);
}

inline size_t CountPetWindows()
{
    PetWindowList list;
    CollectPetWindows(&list);
    return list.size();
}

/* Waits (in simulated time) until exactly n pet windows exist and stay so for a
   moment, which also shows that no further ones come up. */
inline bool WaitForPetWindows(size_t n, uint64_t timeoutSimMs = 5000)
{
    if (!hostctl::WaitUntil([n] { return CountPetWindows() == n; }, timeoutSimMs)) return false;
    hostctl::SleepSim(500);
    return CountPetWindows() == n;
}

/* Starts one stand-in (or another registered program) directly, as someone
   other than the tool would. */
inline bool StartPet(const char* exe = PET_TEST_EXE)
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

#endif
