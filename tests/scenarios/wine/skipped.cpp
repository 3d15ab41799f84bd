/*
 * Logs the skip before trying to record it, so the row shows even when the file can't be written.
 */
#include "tests/scenarios/wine/skipped.h"

#include <stdio.h>
#include <stdlib.h>

bool ReportSkippedRow(const std::string& row, const std::string& why)
{
    printf("SKIP  %s (%s)\n", row.c_str(), why.c_str());
    const char* path = getenv("KFF_SKIP_FILE");
    if (path == NULL || *path == '\0') return true;
    FILE* f = fopen(path, "a");
    bool written = f != NULL && fprintf(f, "%s\t%s\n", row.c_str(), why.c_str()) > 0;
    // Buffered text may reach the disk only at fclose, so a full disk can first show here.
    if (f != NULL && fclose(f) != 0) written = false;
    if (!written) printf("FAIL: %s: the skipped row could not be written to %s\n", row.c_str(), path);
    return written;
}
