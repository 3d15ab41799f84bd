/* Placeholder until the placement lands. */
#include "app/placement.h"

bool CenterOnDesktop(HWND dialog)
{
    (void)dialog;
    return false;
}

bool PlaceInsideDesktop(HWND dialog, int x, int y, BYTE repaint)
{
    (void)dialog;
    (void)x;
    (void)y;
    (void)repaint;
    return false;
}
