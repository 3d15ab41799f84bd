/* The Wine check of one scenario source: check_NAME.exe APP_EXE PET_EXE
   [--except-long] [ROW...] runs every row (or the rows named) against a
   fresh copy of the tool and prints each row's result. Host-only rows are
   reported as skipped with their reason, and so are the long ones when
   KFF_LONG=0; --except-long leaves the long rows out without a word, for a
   runner that runs each of them apart. Exits non-zero if any row failed.
   check_NAME.exe --describe says what the runner needs to know of it: the
   long rows ("LONG ROW", one a line) and the ANSI code page it runs under
   ("CODEPAGE N"). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/scenarios/scenario.h"
#include "tests/scenarios/wine/backend.h"
#include "tests/scenarios/wine/skipped.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    /* The rows that take real minutes, which the runner gives a Wine of
       their own beside the other checks, and the code page to run in. */
    if (argc == 2 && strcmp(argv[1], "--describe") == 0) {
        for (const ScenarioRow& row : ScenarioRows())
            if (row.runs.on & PLATFORM_WINE_LONG) printf("LONG %s\n", row.row.c_str());
        printf("CODEPAGE %u\n", CheckAnsiCodePage());
        return 0;
    }
    if (argc < 3) {
        printf("usage: %s APP_EXE PET_EXE [--except-long] [ROW...]\n", argv[0]);
        return 2;
    }
    if (!WineSetUp(argv[1], argv[2])) return 1;
    const char* longRuns = getenv("KFF_LONG");
    bool leaveLongOut = longRuns != NULL && strcmp(longRuns, "0") == 0;
    int first = 3;
    bool exceptLong = argc > 3 && strcmp(argv[3], "--except-long") == 0;
    if (exceptLong) first++;
    int index = 0, failedRows = 0, ran = 0, skipped = 0, unheard = 0;
    for (const ScenarioRow& row : ScenarioRows()) {
        std::string name = row.scenario + "." + row.row;
        bool named = argc == first;
        for (int i = first; i < argc; i++) named = named || row.row == argv[i] || name == argv[i];
        if (!named) continue;
        /* A row that did not run here is reported as skipped, never counted
           as passed. */
        std::string why;
        if (row.runs.on & PLATFORM_WINE_LONG) {
            if (exceptLong) continue;
            if (leaveLongOut) why = std::string("long: ") + row.runs.why + "; KFF_LONG=0 leaves it out";
        } else if (!(row.runs.on & PLATFORM_WINE)) {
            why = std::string("host only: ") + row.runs.why;
        }
        if (!why.empty()) {
            if (!ReportSkippedRow(name, why)) unheard++;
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
            if (!ReportSkippedRow(name, WineSkipped())) unheard++;
            skipped++;
        } else {
            ran++;
            printf("ok    %s\n", name.c_str());
        }
    }
    printf("%d of %d rows passed, %d skipped\n", ran - failedRows, ran, skipped);
    /* A check whose rows are all long or host-only has nothing to fail. */
    return failedRows == 0 && unheard == 0 ? 0 : 1;
}
