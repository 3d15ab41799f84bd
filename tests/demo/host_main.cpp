/* kff_demo [--pets N] [--speed POS] [--seconds S]: the scripted demo on the
   host backend in real time. */
#include "tests/demo/demo.h"
#include "tests/scenarios/host/program.h"

bool HostProgram(int argc, char** argv)
{
    return Demo(argc, argv);
}
