/* How a Wine check reports a row that did not run, for the runner
   (tools/wine/run-checks.sh) to list with its reason. */
#ifndef TESTS_SCENARIOS_WINE_SKIPPED_H
#define TESTS_SCENARIOS_WINE_SKIPPED_H

#include <string>

/* A "SKIP  ROW (WHY)" line for the log, and the line "ROW<tab>WHY" appended
   to the file that KFF_SKIP_FILE names, if it names one: the runner reads
   that file, never the log. False when the file can't be written: the row
   then counts as failed, not as skipped unheard. */
bool ReportSkippedRow(const std::string& row, const std::string& why);

#endif
