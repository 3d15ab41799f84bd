#pragma once

/* A program run on the host backend by program_main.cpp: its work on the
   arguments after the program's name, in a fresh row; false when the options
   can't be read. */
bool HostProgram(int argc, char** argv);
