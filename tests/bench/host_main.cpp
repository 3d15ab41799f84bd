/* kff_bench: the interval benchmark on the host backend, as one GoogleTest
   test in a fresh row (the checker reports through GoogleTest), so that a
   run that can't be made fails the program. Not a ctest test: it runs in
   real time for minutes. */
#include <gtest/gtest.h>

#include "tests/bench/ticks.h"
#include "tests/scenarios/host/backend.h"

static int Argc;
static char** Argv;

TEST(Bench, Ticks)
{
    BeginHostRow();
    if (!HasFatalFailure()) {
        EXPECT_TRUE(TicksBench(Argc, Argv)) << "the options";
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
