/* The scripted demo (demo.cpp), written on the scenario library's driving
   interface; each backend's program calls it inside a fresh row. */
#ifndef TESTS_DEMO_DEMO_H
#define TESTS_DEMO_DEMO_H

/* Runs the demo with its options (--pets N, --speed POS, --seconds S,
   --hold DIR; no program name); false when they can't be read. Failures go
   to the row's checker. */
bool Demo(int argc, char** argv);

#endif
