/* The common controls' trackbar as a user's keys drive it: each key moves
   the thumb by a line, a page or to an end, within the range, and reports
   its code to the parent in WM_HSCROLL if the thumb moved, then TB_ENDTRACK
   when the key comes up; a position set by the program is reported to no
   one. */
#include "tests/layer/layer.h"

namespace {

std::string g_codes; /* the parent's WM_HSCROLL codes, as "code:high " */
HWND g_trackbar;

LRESULT CALLBACK ParentProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_HSCROLL) {
        g_codes += std::to_string(LOWORD(w)) + ":" + std::to_string(HIWORD(w)) +
                   ((HWND)l == g_trackbar ? " " : "(from another window) ");
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}

void Drain()
{
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

} // namespace

ROW(Trackbar, KeysStepTheThumbAndReportTheirCodes, BOTH)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    HWND parent = MakeWindow("LayerRows.TrackbarParent", ParentProc);
    g_trackbar = CreateWindowExA(0, "msctls_trackbar32", "", WS_CHILD | WS_VISIBLE | TBS_HORZ, 0, 0, 200, 30, parent,
                                 (HMENU)5, NULL, NULL);
    if (!Require(g_trackbar != NULL, "a trackbar")) return;
    SendMessageA(g_trackbar, TBM_SETRANGEMIN, FALSE, 0);
    SendMessageA(g_trackbar, TBM_SETRANGEMAX, FALSE, 100);
    SendMessageA(g_trackbar, TBM_SETPOS, TRUE, 50);
    Drain();
    Check("TBM_SETPOS reports nothing", "", g_codes);
    Check("the position set", 50, (int)SendMessageA(g_trackbar, TBM_GETPOS, 0, 0));

    const struct {
        const char* key;
        UINT vk;
        const char* codes; /* the codes reported, then TB_ENDTRACK (8) */
        int pos;
    } rows[] = {
        {"Right", VK_RIGHT, "1:0 8:0 ", 51}, /* TB_LINEDOWN */
        {"Left", VK_LEFT, "0:0 8:0 ", 50},   /* TB_LINEUP */
        {"Down", VK_DOWN, "1:0 8:0 ", 51},
        {"Up", VK_UP, "0:0 8:0 ", 50},
        {"Page Down", VK_NEXT, "3:0 8:0 ", 70}, /* TB_PAGEDOWN, a fifth of the range */
        {"Page Up", VK_PRIOR, "2:0 8:0 ", 50},  /* TB_PAGEUP */
        {"End", VK_END, "7:0 8:0 ", 100},       /* TB_BOTTOM */
        {"Right at the end: no step to report", VK_RIGHT, "8:0 ", 100},
        {"Home", VK_HOME, "6:0 8:0 ", 0}, /* TB_TOP */
        {"Left at the start", VK_LEFT, "8:0 ", 0},
        {"Space", VK_SPACE, "", 0},
    };
    for (const auto& row : rows) {
        g_codes.clear();
        PostMessageA(g_trackbar, WM_KEYDOWN, row.vk, 1);
        PostMessageA(g_trackbar, WM_KEYUP, row.vk, (LPARAM)0xC0000001u);
        Drain();
        Check(std::string(row.key) + ": codes", row.codes, g_codes);
        Check(std::string(row.key) + ": the position", row.pos, (int)SendMessageA(g_trackbar, TBM_GETPOS, 0, 0));
    }
    DestroyWindow(parent);
}
