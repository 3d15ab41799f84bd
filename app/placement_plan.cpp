#include "app/placement_plan.h"

/* One axis of the placement. The far-edge test is done in 64 bits: the wanted
   value comes from the settings file and can be anything a 32-bit integer
   holds, and value + size must not wrap round to pass the test. */
static LONG KeepInside(LONG value, LONG size, LONG limit)
{
    if (value < 0) return 0;
    if ((long long)value + size > limit) return limit - size;
    return value;
}

POINT PlanCenteredPosition(const RECT* desktop, const RECT* window)
{
    POINT corner;
    /* C++ integer division truncates toward zero, which is the rule wanted here. */
    corner.x = (desktop->right - (window->right - window->left)) / 2;
    corner.y = (desktop->bottom - (window->bottom - window->top)) / 2;
    return corner;
}

POINT PlanInsidePosition(const RECT* desktop, const RECT* window, int x, int y)
{
    POINT corner;
    corner.x = KeepInside(x, window->right - window->left, desktop->right);
    corner.y = KeepInside(y, window->bottom - window->top, desktop->bottom);
    return corner;
}
