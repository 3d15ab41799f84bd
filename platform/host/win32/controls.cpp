/* The system control classes the dialog uses: button (push button and auto
   check box), static, vertical scroll bar and trackbar. Test input reaches
   them as posted messages, so it is handled on their thread like real input. */
#include <algorithm>
#include <cctype>

#include "host/internal.h"

namespace host {

namespace {

bool g_commonControls = false;

void Notify(HWND control, UINT msg, WPARAM w)
{
    HWND parent;
    {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, control);
        if (!c) return;
        parent = c->parent;
    }
    SendInternal(parent, msg, w, (LPARAM)control);
}

LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case BM_GETCHECK: {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        return c ? c->check : 0;
    }
    case BM_SETCHECK: {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        if (c) c->check = (int)w;
        return 0;
    }
    case BM_CLICK:
    case HOSTMSG_CLICK: {
        int id;
        {
            Lock lk(g_lock);
            Window* c = FindWindowRec(lk, h);
            /* A disabled button takes no input. */
            if (!c || (c->style & WS_DISABLED)) return 0;
            if ((c->style & BS_TYPEMASK) == (DWORD)BS_AUTOCHECKBOX) c->check = c->check == BST_CHECKED ? 0 : 1;
            id = c->id;
        }
        Notify(h, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED));
        return 0;
    }
    }
    return NativeDefWindowProc(h, msg, w, l);
}

LRESULT CALLBACK StaticProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    return NativeDefWindowProc(h, msg, w, l);
}

/* A scroll bar whose range and position nobody sets: it only reports the
   user's arrow and page clicks to its parent, followed by SB_ENDSCROLL. */
LRESULT CALLBACK ScrollBarProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == HOSTMSG_SCROLL) {
        UINT bar;
        {
            Lock lk(g_lock);
            Window* c = FindWindowRec(lk, h);
            if (!c || (c->style & WS_DISABLED)) return 0;
            bar = (c->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        }
        Notify(h, bar, MAKEWPARAM((WORD)w, 0));
        if (w != SB_ENDSCROLL) Notify(h, bar, MAKEWPARAM(SB_ENDSCROLL, 0));
        return 0;
    }
    return NativeDefWindowProc(h, msg, w, l);
}

int Clamp(int v, int lo, int hi)
{
    return std::max(lo, std::min(hi, v));
}

/* The step a key makes on a focused horizontal trackbar, as comctl32 maps
   it; -1 for a key it leaves alone. */
int TrackbarKeyCode(UINT vk)
{
    switch (vk) {
    case VK_LEFT:
    case VK_UP: return TB_LINEUP;
    case VK_RIGHT:
    case VK_DOWN: return TB_LINEDOWN;
    case VK_PRIOR: return TB_PAGEUP;
    case VK_NEXT: return TB_PAGEDOWN;
    case VK_HOME: return TB_TOP;
    case VK_END: return TB_BOTTOM;
    }
    return -1;
}

/* Moves the thumb as the code says and reports the code to the parent
   (for a key only when the thumb moved, as comctl32 does); false when the
   control is gone or disabled. */
bool TrackbarStep(HWND h, int code, int position, bool byKey)
{
    int pos, was;
    {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        if (!c || (c->style & WS_DISABLED)) return false;
        int page = std::max(1, (c->rangeMax - c->rangeMin) / 5);
        pos = was = c->pos;
        switch (code) {
        case TB_LINEUP: pos -= 1; break;
        case TB_LINEDOWN: pos += 1; break;
        case TB_PAGEUP: pos -= page; break;
        case TB_PAGEDOWN: pos += page; break;
        case TB_THUMBPOSITION:
        case TB_THUMBTRACK: pos = position; break;
        case TB_TOP: pos = c->rangeMin; break;
        case TB_BOTTOM: pos = c->rangeMax; break;
        default: break;
        }
        pos = Clamp(pos, c->rangeMin, c->rangeMax);
        c->pos = pos;
    }
    bool thumb = code == TB_THUMBPOSITION || code == TB_THUMBTRACK;
    if (!byKey || pos != was) Notify(h, WM_HSCROLL, MAKEWPARAM(code, thumb ? pos : 0));
    return true;
}

/* Trackbar: line size 1, page size a fifth of the range, as comctl32 starts
   out. A user's step moves the thumb first and is then reported, the position
   in the high word only for the thumb codes, followed by TB_ENDTRACK. Keys
   step it the same way when it has the focus: a key posted to it is taken
   as pressed there. */
LRESULT CALLBACK TrackbarProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case TBM_GETPOS:
    case TBM_GETRANGEMIN:
    case TBM_GETRANGEMAX: {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        if (!c) return 0;
        return msg == TBM_GETPOS ? c->pos : msg == TBM_GETRANGEMIN ? c->rangeMin : c->rangeMax;
    }
    case TBM_SETPOS: {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        if (c) c->pos = Clamp((int)l, c->rangeMin, c->rangeMax);
        return 0;
    }
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX: {
        Lock lk(g_lock);
        Window* c = FindWindowRec(lk, h);
        if (!c) return 0;
        if (msg == TBM_SETRANGEMIN) c->rangeMin = (int)l;
        else c->rangeMax = (int)l;
        if (c->rangeMax < c->rangeMin) c->rangeMax = c->rangeMin;
        c->pos = Clamp(c->pos, c->rangeMin, c->rangeMax);
        return 0;
    }
    case HOSTMSG_SCROLL:
        if (!TrackbarStep(h, (int)w, (int)l, false)) return 0;
        if ((int)w != TB_ENDTRACK) Notify(h, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0));
        return 0;
    case WM_KEYDOWN: {
        int code = TrackbarKeyCode((UINT)w);
        if (code >= 0) TrackbarStep(h, code, 0, true);
        return 0;
    }
    case WM_KEYUP:
        /* comctl32 ends the step when the key comes up. */
        if (TrackbarKeyCode((UINT)w) >= 0) Notify(h, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0));
        return 0;
    }
    return NativeDefWindowProc(h, msg, w, l);
}

struct SystemClass {
    const char* name;
    WNDPROC proc;
    bool commonControl;
};
const SystemClass kSystemClasses[] = {
    {"Button", ButtonProc, false},       {"Static", StaticProc, false},
    {"ScrollBar", ScrollBarProc, false}, {"msctls_trackbar32", TrackbarProc, true},
    {"#32770", DialogWndProc, false},
};

} // namespace

bool LookupSystemClass(Lock& lk, const std::string& name, std::string* canonical, WNDPROC* proc)
{
    RequireWorldLock(lk);
    for (const SystemClass& c : kSystemClasses) {
        if (!SameTextIgnoringCase(name, c.name)) continue;
        /* comctl32's classes exist only once the program has initialised them. */
        if (c.commonControl && !g_commonControls) return false;
        *canonical = c.name;
        *proc = c.proc;
        return true;
    }
    return false;
}

void ResetControls(Lock& lk)
{
    RequireWorldLock(lk);
    g_commonControls = false;
}

} // namespace host

using namespace host;

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc)
{
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    Lock lk(g_lock);
    if (icc->dwICC & ICC_BAR_CLASSES) g_commonControls = true;
    return TRUE;
}
