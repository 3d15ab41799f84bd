/* Where the dialog goes on the desktop: the arithmetic alone, without the platform. */
#ifndef APP_PLACEMENT_PLAN_H
#define APP_PLACEMENT_PLAN_H

#include "platform/platform.h"

/* Top-left corner that centres a window of the given outer rectangle's size on
   the desktop area (left and top 0). Halves truncate toward zero, as signed
   32-bit division does: a window 3 pixels wider than the desktop lands at -1. */
POINT PlanCenteredPosition(const RECT* desktop, const RECT* window);

/* The wanted corner (x, y), pulled back so that a window of the given size
   starts inside the desktop area. Each axis is tested once: a negative value
   becomes 0, otherwise a far edge past the desktop's is brought back onto it.
   A window larger than the desktop can therefore end at a negative corner. */
POINT PlanInsidePosition(const RECT* desktop, const RECT* window, int x, int y);

#endif
