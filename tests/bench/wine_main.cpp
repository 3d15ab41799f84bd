/* bench_ticks.exe APP_EXE PET_EXE [--pets=N ...]: the interval benchmark on
   the Wine backend, in one row with a fresh copy of the tool. Exits non-zero
   when the run could not be made. */
#include <stdio.h>

#include "tests/bench/ticks.h"
#include "tests/scenarios/wine/backend.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc < 3) {
        printf("usage: bench_ticks.exe APP_EXE PET_EXE [--pets=N] [--rounds=R] [--window_ticks=T] "
               "[--window_ms=MS] [--positions=P,P,...]\n");
        return 2;
    }
    if (!WineSetUp(argv[1], argv[2])) return 1;
    BeginWineRow("Bench.Ticks", 1);
    bool read = TicksBench(argc - 3, argv + 3);
    EndWineRow();
    return read && WineFailures() == 0 ? 0 : 1;
}
