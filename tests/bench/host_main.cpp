/* kff_bench: the interval benchmark on the host backend, so that a run that
   can't be made fails the program. Not a ctest test: it runs in real time
   for minutes. */
#include "tests/bench/ticks.h"
#include "tests/scenarios/host/program.h"

bool HostProgram(int argc, char** argv)
{
    return TicksBench(argc, argv);
}
