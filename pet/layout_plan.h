/* Where an arrange puts the pet windows: the arithmetic alone, without the platform. */
#ifndef PET_LAYOUT_PLAN_H
#define PET_LAYOUT_PLAN_H

#include "platform/platform.h"

#define LAYOUT_MAX_PASSES 1000

/* Top-left corners for the first windows of a list of count windows, in list
   order, laid out in columns from the dialog's top-right corner downwards.
   The start row is pulled up so that one row fits above the screen height;
   nothing else is clamped. Each pass moves one window or starts a column, and
   at most LAYOUT_MAX_PASSES passes run. Writes at most capacity corners and
   returns how many it wrote; windows past that number stay where they are.
   The window size plays no part: the pitches are fixed. */
int PlanArrangement(int count, int screenHeight, const RECT* dialog, POINT* corners, int capacity);

#endif
