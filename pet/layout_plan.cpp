/*
 * Walks a position down each column, then right to the next, giving one fixed-pitch corner per
 * window.
 */
#include "pet/layout_plan.h"

#define LAYOUT_ROW_PITCH 160
#define LAYOUT_COLUMN_PITCH 190

int PlanArrangement(int count, int screenHeight, const RECT* dialog, POINT* corners, int capacity)
{
    int wanted = count < capacity ? count : capacity;
    LONG x = dialog->right;
    LONG startRow = dialog->top;
    // Without this, a dialog too low would fail the row test in every column and nothing would be
    // placed.
    if (screenHeight < startRow + LAYOUT_ROW_PITCH) startRow = screenHeight - LAYOUT_ROW_PITCH;
    LONG y = startRow;
    int placed = 0;
    for (int passes = 0; placed < wanted && passes < LAYOUT_MAX_PASSES; ++passes) {
        // With height 600 and start row 100, rows land at 100, 260 and 420; 580 starts a new
        // column.
        if (y + LAYOUT_ROW_PITCH > screenHeight) {
            /* A column change takes a pass of its own; the window waits for the next. */
            x += LAYOUT_COLUMN_PITCH;
            y = startRow;
            continue;
        }
        corners[placed].x = x;
        corners[placed].y = y;
        ++placed;
        y += LAYOUT_ROW_PITCH;
    }
    return placed;
}
