/* The interval benchmark (ticks.cpp), written on the scenario library's
   driving interface; each backend's program calls it inside a fresh row. */
#ifndef TESTS_BENCH_TICKS_H
#define TESTS_BENCH_TICKS_H

/* Runs the benchmark with its options (--pets=N and so on, no program name);
   false when they can't be read. Failures go to the row's checker. */
bool TicksBench(int argc, char** argv);

#endif
