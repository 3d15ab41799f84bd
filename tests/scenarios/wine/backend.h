/* The Wine backend's own entry points, for the check's main. */
#ifndef TESTS_SCENARIOS_WINE_BACKEND_H
#define TESTS_SCENARIOS_WINE_BACKEND_H

#include <string>

bool WineSetUp(const char* app, const char* pet);
void BeginWineRow(const std::string& name, int index);
void EndWineRow();
int WineFailures();
/* Why the row that ran last skipped itself; "" when it did not. */
std::string WineSkipped();

#endif
