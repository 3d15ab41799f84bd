/* The pet code on the platform's own calls: the executable's path with no
   key, and launching, gathering, painting and closing stand-ins, willing,
   deaf or hung. Expected values are the pet program's contract, written
   here and in scenario.h: the bare "kelopet.exe", the key PET_PROGRAM_KEY. */
#include "tests/pets/pet_ops.h"

#include <string.h>

#include <set>

#include "pet/pet.h"
#include "tests/scenarios/scenario.h"
#include "tools/kelopet/kelopet.h"

namespace {

void NoKey()
{
    HKEY key = NULL;
    Check("the key before the first use", false,
          RegOpenKeyExA(HKEY_CURRENT_USER, PET_PROGRAM_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS);
    if (key) RegCloseKey(key);
    Check("the path with no key", std::string("kelopet.exe"), std::string(PetExecutablePath()));
    key = NULL;
    bool made = RegOpenKeyExA(HKEY_CURRENT_USER, PET_PROGRAM_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    Check("the key afterwards", true, made);
    if (!made) return;
    char value[8];
    DWORD size = sizeof value;
    Check("and no Path in it", false, RegQueryValueExA(key, "Path", NULL, NULL, (BYTE*)value, &size) == ERROR_SUCCESS);
    RegCloseKey(key);
}

/* count stand-ins launched with option (or none): gathered one window a
   process, counting the paints sent to them (a hung one can't be asked),
   then all closed. */
void LaunchAndClose(int count, const char* option)
{
    SetPetPath(REG_SZ, StandInFolder() + '\0');
    if (option) SetStandIn(option, 1);
    Check("no pet before the launch", false, IsPetRunning());
    Check("the path", StandInFolder() + "kelopet.exe", std::string(PetExecutablePath()));
    LaunchPets(count);
    PetWindowList pets;
    WaitFor(
        [&] {
            pets.clear();
            CollectPetWindows(&pets);
            return (int)pets.size() >= count;
        },
        20000);
    Pass(500); /* one too many would show up now */
    pets.clear();
    CollectPetWindows(&pets);
    if (!Check("pet windows collected", (size_t)count, pets.size())) return;
    std::set<DWORD> ids;
    for (HWND pet : pets) {
        DWORD id = 0;
        GetWindowThreadProcessId(pet, &id);
        ids.insert(id);
    }
    Check("processes owning them", (size_t)count, ids.size());
    if (option && strcmp(option, KELOPET_HANG_IN_PAINT) == 0) {
        /* Closed while it hangs, not before: each marks the moment it does. */
        for (HWND pet : pets) SendMessageTimeoutA(pet, WM_PAINT, 0, 0, SMTO_NORMAL, 100, NULL);
        for (HWND pet : pets) Require(WaitFor([pet] { return PetHung(pet); }, 20000), "the pet enters its hang");
    } else {
        for (HWND pet : pets) {
            long before = Paints(pet);
            for (int i = 0; i < 10; ++i) SendMessageA(pet, WM_PAINT, 0, 0);
            Check("paints counted", before + 10, Paints(pet));
        }
    }
    double t0 = Now();
    CloseAllPets();
    Note("CloseAllPets took " + std::to_string((long)(Now() - t0)) + " ms");
    Check("a pet window left", false, IsPetRunning());
    PetWindowList after;
    CollectPetWindows(&after);
    Check("windows collected after", (size_t)0, after.size());
    for (DWORD id : ids) {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
        bool ended = !process || WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
        if (process) CloseHandle(process);
        Check("process " + std::to_string(id) + " ended", true, ended);
    }
}

void Launch()
{
    LaunchAndClose(3, nullptr);
}
void Deaf()
{
    LaunchAndClose(1, KELOPET_IGNORE_EXIT);
}
void Hung()
{
    LaunchAndClose(1, KELOPET_HANG_IN_PAINT);
}

} // namespace

const std::vector<PetOpsRow>& PetOpsRows()
{
    static const std::vector<PetOpsRow> rows = {
        {"NoKeyGivesTheBareNameAndMakesTheKey", NoKey},
        {"ThreeLaunchedGatheredPaintedAndClosed", Launch},
        {"ADeafPetIsEndedAtTheClose", Deaf},
        {"AHungPetIsEndedAtTheClose", Hung},
    };
    return rows;
}
