/* The pet operations' table (tests/pets/pet_ops.cpp) on the host layer: one
   test per row, each in a fresh simulated world with no pet program key. */
#include "tests/pets/pet_ops.h"
#include "tests/scenarios/host/fixture.h"

namespace {

class PetOps : public PetTest, public ::testing::WithParamInterface<PetOpsRow> {};

TEST_P(PetOps, Row)
{
    GetParam().walk();
}

INSTANTIATE_TEST_SUITE_P(Table, PetOps, ::testing::ValuesIn(PetOpsRows()),
                         [](const ::testing::TestParamInfo<PetOpsRow>& row) { return std::string(row.param.name); });

} // namespace
