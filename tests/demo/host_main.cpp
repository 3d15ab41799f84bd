/* kff_demo [--pets N] [--speed POS] [--seconds S]: the scripted demo on the
   host backend in real time, as one GoogleTest test in a fresh row (the
   checker reports through GoogleTest). */
#include <gtest/gtest.h>

#include "tests/demo/demo.h"
#include "tests/scenarios/host/backend.h"

static int Argc;
static char** Argv;

TEST(Demo, Run)
{
    BeginHostRow();
    if (!HasFatalFailure()) {
        EXPECT_TRUE(Demo(Argc, Argv)) << "the options";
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
