/* The pet code's own operations on real processes (pet_ops.cpp): one table,
   run in-process on both platforms, by kff_tests on the host layer and by
   check_pet_ops.exe under Wine. Each row starts in a world with no pet
   program key and no pet running, with the stand-in installed where
   StandInFolder says, and the pet path not yet computed. */
#ifndef TESTS_PETS_PET_OPS_H
#define TESTS_PETS_PET_OPS_H

#include <string>
#include <vector>

struct PetOpsRow {
    const char* name;
    void (*walk)();
};
const std::vector<PetOpsRow>& PetOpsRows();

#endif
