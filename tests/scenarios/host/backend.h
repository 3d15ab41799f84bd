/* The host backend's own entry points, for the suite's main. */
#ifndef TESTS_SCENARIOS_HOST_BACKEND_H
#define TESTS_SCENARIOS_HOST_BACKEND_H

#include <string>

void BeginHostRow();
void EndHostRow();
const std::string& HostRowName();

#endif
