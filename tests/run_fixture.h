/* The program running with the stand-in pet installed, for the tests that
   make runs: Start clicked as a user would, pets found and their paints read. */
#ifndef TESTS_RUN_FIXTURE_H
#define TESTS_RUN_FIXTURE_H

#include "pet_fixture.h"
#include "settings_fixture.h"

class RunFixture : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        hostctl::RegisterProgram(PET_TEST_EXE, KeloPetMain);
        InstallPets();
    }

    static PetWindowList Pets()
    {
        PetWindowList list;
        CollectPetWindows(&list);
        return list;
    }
    static bool PetsAre(size_t n)
    {
        return hostctl::WaitUntil([n] { return Pets().size() == n; }, 20000);
    }
    static LRESULT Paints(HWND pet) { return SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0); }
    /* n pet windows, each painted by the run. Windows that show up after the
       launch are gathered by the next re-collection, a little over 3 s later. */
    static bool Gathered(size_t n)
    {
        return hostctl::WaitUntil(
            [n] {
                PetWindowList pets = Pets();
                if (pets.size() != n) return false;
                for (HWND pet : pets)
                    if (Paints(pet) == 0) return false;
                return true;
            },
            20000);
    }
    /* The pet has been painted at least n more times than from. */
    static bool PaintedOn(HWND pet, LRESULT from, LRESULT n)
    {
        return hostctl::WaitUntil([=] { return Paints(pet) >= from + n; }, 60000);
    }
    static void Option(const char* name, DWORD value) { SetStandInOption(name, value); }

    bool Running() { return !hostctl::Enabled(Item(IDC_START)); }
    bool Becomes(bool running, uint64_t withinSimMs)
    {
        return hostctl::WaitUntil([&] { return Running() == running; }, withinSimMs);
    }
    void StartRun()
    {
        hostctl::Click(Item(IDC_START));
        ASSERT_TRUE(Becomes(true, 5000));
    }
};

#endif
