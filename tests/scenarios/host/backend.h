/* The host backend's own entry points: the suites' set-up, and the host's
   own handles for the host-only tests. */
#ifndef TESTS_SCENARIOS_HOST_BACKEND_H
#define TESTS_SCENARIOS_HOST_BACKEND_H

#include <string>

#include "platform/platform.h"

/* A fresh simulated world: the exact clock at 0, the stand-in registered as
   a program at D:\Pets\, nothing in the registry. */
void BeginHostWorld();
/* That world with the tool's own fresh folder (its path and settings file)
   and the stand-in named by the registry as the pet program. */
void BeginHostRow();
/* Closes a tool still running, clears the world and removes the folder. */
void EndHostRow();

HWND HostDialog();
std::string HostSettingsPath();
std::string HostFolder();

#endif
