/* main for a program that runs on the host backend as one fresh row, the
   checker reporting through GoogleTest: the demo and the benchmark. The
   program gives HostProgram (tests/scenarios/host/program.h). */
#include <gtest/gtest.h>

#include "tests/scenarios/host/backend.h"
#include "tests/scenarios/host/program.h"

static int Argc;
static char** Argv;

TEST(Program, Run)
{
    BeginHostRow();
    if (!HasFatalFailure()) {
        EXPECT_TRUE(HostProgram(Argc, Argv)) << "the options";
    }
    EndHostRow();
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Argc = argc - 1;
    Argv = argv + 1;
    return RUN_ALL_TESTS();
}
