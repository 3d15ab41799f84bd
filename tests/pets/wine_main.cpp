/* check_pet_ops.exe APP_EXE PET_EXE: the pet operations' table (pet_ops.cpp)
   on Wine's own calls, every row with the path computed afresh, no pet
   program key and no pet running. Exits non-zero if a row failed. */
#include <stdio.h>

#include "pet/pet.h"
#include "tests/pets/pet_ops.h"
#include "tests/scenarios/scenario.h"
#include "tests/scenarios/wine/backend.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc < 3) {
        printf("usage: check_pet_ops.exe APP_EXE PET_EXE\n");
        return 2;
    }
    if (!WineSetUp(argv[1], argv[2])) return 1;
    int index = 0, failed = 0;
    for (const PetOpsRow& row : PetOpsRows()) {
        std::string name = std::string("PetOps.") + row.name;
        printf("----  %s\n", name.c_str());
        int before = WineFailures();
        BeginWineRow(name, ++index);
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quorel\\KELO");
        ForgetPetExecutablePath();
        row.walk();
        EndWineRow();
        bool ok = WineFailures() == before;
        failed += ok ? 0 : 1;
        printf("%s  %s\n", ok ? "ok  " : "FAIL", name.c_str());
    }
    printf("%d of %d rows passed, 0 skipped\n", index - failed, index);
    return failed == 0 ? 0 : 1;
}
