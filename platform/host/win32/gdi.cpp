/* Painting calls. The host draws nothing; the calls keep their contracts
   (non-null objects, BeginPaint validating the window) so that drawing code
   runs unchanged. */
#include "host/internal.h"

using namespace host;

namespace {
// Makes a distinct non-null value for each small n without allocating anything, so there is
// nothing behind a handle to read or free.
HGDIOBJ FakeObject(uintptr_t n)
{
    return (HGDIOBJ)(0x50000 + n);
}
} // namespace

HDC BeginPaint(HWND window, PAINTSTRUCT* ps)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w) return NULL;
    // Until this is cleared, NextMessage keeps giving WM_PAINT for a top-level window.
    w->needsPaint = false;
    std::memset(ps, 0, sizeof *ps);
    ps->hdc = (HDC)FakeObject(1);
    // Moved to the window's own origin: a rect from 100,50 to 300,200 gives 0,0,200,150.
    ps->rcPaint = RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return ps->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* ps)
{
    (void)window;
    (void)ps;
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    (void)colour;
    return FakeObject(3);
}

HGDIOBJ GetStockObject(int index)
{
    // Starting at 16 keeps stock objects apart from the values 1, 3 and 5 used here; index 0 gives
    // 0x50010.
    return FakeObject(16 + (uintptr_t)index);
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    (void)dc;
    (void)object;
    // Stands as the previous object, non-null so that callers can select it back.
    return FakeObject(5);
}

BOOL DeleteObject(HGDIOBJ object)
{
    return object != NULL;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    (void)dc;
    (void)rect;
    (void)brush;
    return 1;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    (void)dc;
    (void)left;
    (void)top;
    (void)right;
    (void)bottom;
    return TRUE;
}

int SetBkMode(HDC dc, int mode)
{
    (void)dc;
    (void)mode;
    return 1;
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length)
{
    (void)dc;
    (void)x;
    (void)y;
    (void)text;
    (void)length;
    return TRUE;
}
