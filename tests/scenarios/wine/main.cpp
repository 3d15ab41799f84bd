/* The Wine check of one scenario source: check_NAME.exe APP_EXE PET_EXE
   [ROW...] runs every row (or the rows named) against a fresh copy of the
   tool and prints each row's result; host-only rows are listed with their
   reason, and so are the long ones unless KFF_LONG=1. Exits non-zero if any
   row failed. check_NAME.exe --list-long names the long rows. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/scenarios/scenario.h"
#include "tests/scenarios/wine/backend.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    /* The rows that take real minutes, one a line, for the runner, which
       gives each a Wine of its own beside the other checks. */
    if (argc == 2 && strcmp(argv[1], "--list-long") == 0) {
        for (const ScenarioRow& row : ScenarioRows())
            if (row.runs.on & PLATFORM_WINE_LONG) printf("LONG %s\n", row.row.c_str());
        return 0;
    }
    if (argc < 3) {
        printf("usage: %s APP_EXE PET_EXE [ROW...]\n", argv[0]);
        return 2;
    }
    if (!WineSetUp(argv[1], argv[2])) return 1;
    const char* longRuns = getenv("KFF_LONG");
    bool Long = longRuns != NULL && strcmp(longRuns, "1") == 0;
    int index = 0, failedRows = 0, ran = 0, skipped = 0;
    for (const ScenarioRow& row : ScenarioRows()) {
        std::string name = row.scenario + "." + row.row;
        bool named = argc == 3;
        for (int i = 3; i < argc; i++) named = named || row.row == argv[i] || name == argv[i];
        if (!named) continue;
        /* The runner's summary repeats every SKIP line: a row that did not
           run here is never counted as passed. */
        if (row.runs.on & PLATFORM_WINE_LONG) {
            if (!Long) {
                printf("SKIP  %s (long: %s; set KFF_LONG=1)\n", name.c_str(), row.runs.why);
                skipped++;
                continue;
            }
        } else if (!(row.runs.on & PLATFORM_WINE)) {
            printf("SKIP  %s (host only: %s)\n", name.c_str(), row.runs.why);
            skipped++;
            continue;
        }
        printf("----  %s\n", name.c_str());
        int before = WineFailures();
        BeginWineRow(name, ++index);
        row.walk();
        EndWineRow();
        bool ok = WineFailures() == before;
        if (!ok) {
            failedRows++;
            ran++;
            printf("FAIL  %s\n", name.c_str());
        } else if (!WineSkipped().empty()) {
            skipped++;
            printf("SKIP  %s (%s)\n", name.c_str(), WineSkipped().c_str());
        } else {
            ran++;
            printf("ok    %s\n", name.c_str());
        }
    }
    printf("%d of %d rows passed, %d skipped\n", ran - failedRows, ran, skipped);
    /* A check whose rows are all long or host-only has nothing to fail. */
    return failedRows == 0 ? 0 : 1;
}
