/* Top-level windows as any program sees them: the order EnumWindows and
   FindWindowExA give, how a name is matched, a window's class name as
   another process registered it, and what is left of a window once it, or
   the thread that made it, has gone. */
#include "tests/layer/layer.h"

namespace {

/* The windows of one class, in the order EnumWindows gives them, by title. */
struct Listing {
    const char* cls;
    std::string titles;
};
BOOL CALLBACK ListOfClass(HWND h, LPARAM p)
{
    Listing* l = (Listing*)p;
    char cls[64] = "", title[16] = "";
    GetClassNameA(h, cls, sizeof cls);
    if (lstrcmpA(cls, l->cls) != 0) return TRUE;
    GetWindowTextA(h, title, sizeof title);
    l->titles += title;
    return TRUE;
}
std::string Enumerated(const char* cls)
{
    Listing l{cls, ""};
    EnumWindows(ListOfClass, (LPARAM)&l);
    return l.titles;
}
std::string FoundOneAfterAnother(const char* cls)
{
    std::string titles;
    for (HWND h = FindWindowExA(NULL, NULL, cls, NULL); h; h = FindWindowExA(NULL, h, cls, NULL)) {
        char title[16] = "";
        GetWindowTextA(h, title, sizeof title);
        titles += title;
    }
    return titles;
}

void MakeOrderWindowB(WindowThread* t)
{
    SetWindowTextA(t->window, "B");
    Pump();
}

} // namespace

/* Top-level windows come in z-order, the newest of those never shown or
   activated on top, whichever thread made them, and as SetWindowPos puts
   them; FindWindowExA walks on in the same order from the window it is
   given. */
ROW(Windows, EnumWindowsAndFindWindowExGoNewestFirst, BOTH)
{
    const char* cls = "LayerRows.Order";
    HWND a = MakeWindow(cls, nullptr, "A");
    WindowThread other;
    other.cls = cls;
    other.body = MakeOrderWindowB;
    if (!StartWindowThread(&other)) return;
    WaitFor([&] { return Enumerated(cls).size() == 2; }, 10000);
    HWND c = MakeWindow(cls, nullptr, "C");
    Check("EnumWindows", "CBA", Enumerated(cls));
    Check("FindWindowExA, each from the last", "CBA", FoundOneAfterAnother(cls));
    Check("FindWindowA", c, FindWindowA(cls, NULL));
    DestroyWindow(c);
    Check("EnumWindows once the newest has gone", "BA", Enumerated(cls));
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Check("EnumWindows once the oldest is put on top", "AB", Enumerated(cls));
    SetWindowPos(a, other.window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Check("and then after the other", "BA", Enumerated(cls));
    EndWindowThread(&other);
    DestroyWindow(a);
}

/* FindWindowA and FindWindowExA compare class and title without case:
   ASCII letters fold, the second byte of a Shift-JIS character doesn't
   (it is no letter even where its value is one). */
ROW(Windows, FindWindowComparesNamesWithoutCase, BOTH)
{
    const char* cls = "LayerRows.Find";
    HWND title = MakeWindow(cls, nullptr, "Title");
    HWND titles = MakeWindow(cls, nullptr, "Titles");
    HWND sjis = MakeWindow(cls, nullptr, "\x83\x41\x83\x42"); /* アイ */
    HWND wide = MakeWindow(cls, nullptr, "\x82\x60\x82\x61"); /* ＡＢ */
    const struct {
        const char* name;
        const char* cls;
        const char* title;
        HWND expected;
    } rows[] = {
        {"exact", "LayerRows.Find", "Title", title},
        {"class in another case", "LAYERROWS.FIND", "Title", title},
        {"title in another case", "LayerRows.Find", "tITLE", title},
        {"a longer title is another", "LayerRows.Find", "titles", titles},
        {"no such title", "LayerRows.Find", "Titl", NULL},
        {"a Shift-JIS title", "LayerRows.Find", "\x83\x41\x83\x42", sjis},
        /* 0x83 0x61 0x83 0x62 is ャ and ッ: other characters, not the same in another case */
        {"its second bytes in another case", "LayerRows.Find", "\x83\x61\x83\x62", NULL},
        {"a full-width title in another case", "LayerRows.Find", "\x82\x81\x82\x82", wide}, /* ａｂ for ＡＢ */
    };
    for (const auto& row : rows)
        Check(std::string(row.name) + ": FindWindowA", row.expected, FindWindowA(row.cls, row.title));
    DestroyWindow(wide);
    DestroyWindow(sjis);
    DestroyWindow(titles);
    DestroyWindow(title);
}

/* The windows of a thread go when the thread ends, destroyed or not; a send
   that was waiting for that thread then returns 0. */
namespace {
struct Ending {
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> release{false};
};
DWORD WINAPI MakesAWindowAndEnds(LPVOID p)
{
    Ending* e = (Ending*)p;
    e->window = MakeWindow("LayerRows.Ends");
    while (!e->release) Sleep(10);
    return 0;
}
struct Sent {
    HWND window;
    LRESULT result = 77;
};
DWORD WINAPI SendsToIt(LPVOID p)
{
    Sent* s = (Sent*)p;
    s->result = SendMessageA(s->window, WM_USER, 0, 0);
    return 0;
}
} // namespace

ROW(Windows, IsWindowFalseOnceItsThreadHasEnded, BOTH)
{
    Ending e;
    HANDLE thread = CreateThread(NULL, 0, MakesAWindowAndEnds, &e, 0, NULL);
    if (!Require(WaitFor([&] { return e.window.load() != NULL; }, 10000), "the thread's window")) return;
    HWND h = e.window;
    Check("IsWindow while the thread runs", TRUE, IsWindow(h));
    Sent sent{h};
    HANDLE sender = CreateThread(NULL, 0, SendsToIt, &sent, 0, NULL);
    Sleep(200);
    Check("the send still waits for the thread", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(sender, 0));
    e.release = true;
    Check("the thread ends", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    Check("the send returns", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(sender, 30000));
    Check("what the send returned", 0, (int)sent.result);
    Check("IsWindow once the thread has ended", FALSE, IsWindow(h));
    SetLastError(0);
    Check("PostMessageA to it", FALSE, PostMessageA(h, WM_USER, 0, 0));
    Check("PostMessageA's error", (DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
    Check("its thread's id", (DWORD)0, GetWindowThreadProcessId(h, NULL));
    CloseHandle(sender);
    CloseHandle(thread);
}

/* Every call handed a window that has gone fails with
   ERROR_INVALID_WINDOW_HANDLE. */
namespace {
HWND g_gone;
RECT g_rect;
char g_text[8];
bool GoneRect()
{
    return !GetWindowRect(g_gone, &g_rect);
}
bool GoneClass()
{
    return GetClassNameA(g_gone, g_text, sizeof g_text) == 0;
}
bool GoneText()
{
    return GetWindowTextA(g_gone, g_text, sizeof g_text) == 0;
}
bool GoneSetText()
{
    return !SetWindowTextA(g_gone, "x");
}
bool GoneLong()
{
    return GetWindowLongA(g_gone, GWL_STYLE) == 0;
}
bool GoneSend()
{
    return SendMessageA(g_gone, WM_USER, 0, 0) == 0;
}
bool GoneSendTimeout()
{
    DWORD_PTR answer;
    return SendMessageTimeoutA(g_gone, WM_USER, 0, 0, SMTO_NORMAL, 100, &answer) == 0;
}
bool GonePost()
{
    return !PostMessageA(g_gone, WM_USER, 0, 0);
}
bool GoneMove()
{
    return !SetWindowPos(g_gone, NULL, 0, 0, 1, 1, SWP_NOZORDER);
}
bool GoneThread()
{
    return GetWindowThreadProcessId(g_gone, NULL) == 0;
}
} // namespace

DIFFERS(GetClassNameOfAGoneWindowFailsWithInvalidParameter, PLATFORM_WINE,
        "Windows' user32 fails every call handed a window that has gone with ERROR_INVALID_WINDOW_HANDLE; "
        "Wine's GetClassNameA fails with ERROR_INVALID_PARAMETER there.");

ROW(Windows, CallsOnAWindowThatHasGoneFail, BOTH)
{
    g_gone = MakeWindow("LayerRows.Gone");
    if (!Require(DestroyWindow(g_gone) != FALSE, "the window destroyed")) return;
    const struct {
        const char* call;
        bool (*fails)();
    } calls[] = {
        {"GetWindowRect", GoneRect},
        {"GetClassNameA", GoneClass},
        {"GetWindowTextA", GoneText},
        {"SetWindowTextA", GoneSetText},
        {"GetWindowLongA", GoneLong},
        {"SendMessageA", GoneSend},
        {"SendMessageTimeoutA", GoneSendTimeout},
        {"PostMessageA", GonePost},
        {"SetWindowPos", GoneMove},
        {"GetWindowThreadProcessId", GoneThread},
    };
    Check("IsWindow", FALSE, IsWindow(g_gone));
    for (const auto& c : calls) {
        SetLastError(0);
        bool failed = c.fails();
        DWORD error = GetLastError();
        Check(std::string(c.call) + " fails", true, failed);
        std::string what = std::string(c.call) + "'s error";
        if (c.fails == GoneClass) {
            TODO(GetClassNameOfAGoneWindowFailsWithInvalidParameter)
            Check(what, (DWORD)ERROR_INVALID_WINDOW_HANDLE, error);
        } else {
            Check(what, (DWORD)ERROR_INVALID_WINDOW_HANDLE, error);
        }
    }
}

/* A class name is an atom of the session: registered in another spelling
   by a second process, its windows report the first registration's. */
CHILD(RegistersTheClassInCapitals)
{
    HWND h = MakeWindow("LAYERROWS.CASE", nullptr, "registered in capitals");
    if (!h) return 1;
    Sleep(INFINITE);
    return 0;
}

ROW(Windows, ClassNamesKeepTheFirstRegistrationsSpelling, BOTH)
{
    HWND mine = MakeWindow("LayerRows.Case", nullptr, "registered first");
    PROCESS_INFORMATION child;
    if (!Require(StartChild("RegistersTheClassInCapitals", &child), "the child started")) return;
    HWND theirs = NULL;
    WaitFor([&] { return (theirs = FindWindowA(NULL, "registered in capitals")) != NULL; }, 20000);
    char cls[64] = "";
    GetClassNameA(theirs, cls, sizeof cls);
    Check("the class of the second process's window", "LayerRows.Case", std::string(cls));
    GetClassNameA(mine, cls, sizeof cls);
    Check("the class of the first's", "LayerRows.Case", std::string(cls));
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 30000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    DestroyWindow(mine);
}

/* A control disabled by its style bit alone, as the run controls are: the
   style reads back with WS_DISABLED and no WM_ENABLE comes. InvalidateRect
   asks for a repaint, which comes as a WM_PAINT once the thread looks at
   its queue, not at once. */
namespace {
std::atomic<int> g_paints{0}, g_enables{0};
LRESULT CALLBACK CountsPaints(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_ENABLE) g_enables++;
    if (msg == WM_PAINT) {
        g_paints++;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        EndPaint(h, &ps);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}
void HandleWhatIsQueued()
{
    MSG m;
    while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}
} // namespace

ROW(Windows, StyleBitDisablesAndInvalidateRectRepaints, BOTH)
{
    HWND parent = MakeWindow("LayerRows.Parent", nullptr, "parent", WS_CAPTION | WS_VISIBLE);
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = CountsPaints;
    wc.lpszClassName = "LayerRows.Painted";
    RegisterClassA(&wc);
    HWND control = CreateWindowExA(0, "LayerRows.Painted", "control", WS_CHILD | WS_VISIBLE, 5, 5, 40, 20, parent,
                                   (HMENU)5, NULL, NULL);
    if (!Require(control != NULL, "the control made")) return;
    HandleWhatIsQueued();
    LONG style = GetWindowLongA(control, GWL_STYLE);
    Check("SetWindowLongA gives the style before", style, SetWindowLongA(control, GWL_STYLE, style | WS_DISABLED));
    Check("the style now", Hex((DWORD)(style | WS_DISABLED)), Hex((DWORD)GetWindowLongA(control, GWL_STYLE)));
    g_paints = 0;
    Check("InvalidateRect", TRUE, InvalidateRect(control, NULL, TRUE));
    Check("no paint before the thread looks at its queue", 0, g_paints.load());
    HandleWhatIsQueued();
    Check("one paint once it has", 1, g_paints.load());
    HandleWhatIsQueued();
    Check("and no more", 1, g_paints.load());
    Check("SetWindowLongA back", (LONG)(style | WS_DISABLED), SetWindowLongA(control, GWL_STYLE, style));
    Check("no WM_ENABLE for the style bit", 0, g_enables.load());
    DestroyWindow(parent);
    SetLastError(0);
    Check("InvalidateRect of a control that has gone", FALSE, InvalidateRect(control, NULL, TRUE));
}
