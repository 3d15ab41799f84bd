/* The table every ROW and SCENARIO of a program adds to. */
#include "tests/scenarios/rows.h"

std::vector<ScenarioRow>& ScenarioRows()
{
    static std::vector<ScenarioRow> rows;
    return rows;
}
