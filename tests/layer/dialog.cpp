/* The dialog manager: a dialog built from a DIALOGEX template, hidden until
   WM_INITDIALOG has returned, its controls in template order with the
   template's fields, and its dialog units turned into pixels with the
   dialog's base units, the origin and the size of each rectangle apart. */
#include "tests/layer/templates.h"

namespace {

enum { ID_BUTTON = 10, ID_LABEL = 11, ID_TRACKBAR = 12, ID_BAR = 13 };
const DWORD DIALOG_STYLE = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

/* One item of the template, as the rows expect to see it built. */
struct Item {
    int id;
    const char* cls; /* by name, or the name of its ordinal */
    unsigned ordinal;
    const char* text;
    DWORD style;
    int x, y, cx, cy;
};
/* Odd places and sizes, so that each conversion has a half to round. */
const Item ITEMS[] = {
    {ID_BUTTON, "Button", 0x0080, "OK", WS_VISIBLE | WS_TABSTOP, 61, 41, 51, 15},
    {ID_LABEL, "Static", 0x0082, "label", WS_VISIBLE, 5, 5, 41, 11},
    {ID_TRACKBAR, "msctls_trackbar32", 0, "", WS_VISIBLE | WS_TABSTOP, 5, 21, 101, 15},
    {ID_BAR, "ScrollBar", 0x0084, "", WS_VISIBLE | SBS_VERT, 113, 3, 9, 33},
};
const int DIALOG_CX = 125, DIALOG_CY = 61;

Bytes Template(bool withTrackbar)
{
    int count = withTrackbar ? 4 : 3;
    Bytes t = DialogHeader(DIALOG_STYLE, (unsigned)count, 0, 0, DIALOG_CX, DIALOG_CY, "Probe");
    for (const Item& it : ITEMS) {
        if (!withTrackbar && it.id == ID_TRACKBAR) continue;
        /* The scroll bar carries creation data, which the reader skips. */
        DialogItem(t, it.style, it.x, it.y, it.cx, it.cy, (unsigned long)it.id, it.ordinal,
                   it.ordinal ? nullptr : it.cls, it.text, it.id == ID_BAR ? 6 : 0);
    }
    return t;
}

/* What the dialog looked like from its WM_INITDIALOG, and after. */
struct Seen {
    int initCalls = 0;
    bool visibleDuringInit = true;
    int focusProposal = 0; /* the id of the control WM_INITDIALOG proposes */
    HWND dialog = NULL;
    int hiddenTicks = 0;
    bool looked = false; /* what follows, seen once the dialog is shown */
    DWORD style = 0, exStyle = 0;
    std::string caption;
    RECT client = {0, 0, 0, 0};
    RECT units = {0, 0, 0, 0}; /* MapDialogRect of 4 x 8 dialog units: the base units */
    struct Control {
        int id;
        std::string cls, text;
        DWORD style, exStyle;
        RECT rect; /* in the dialog's client area */
        bool byId;
    };
    std::vector<Control> controls;
};
Seen* g_seen;

BOOL CALLBACK ListControl(HWND h, LPARAM)
{
    Seen::Control c;
    c.id = GetDlgCtrlID(h);
    char text[64] = "";
    GetClassNameA(h, text, sizeof text);
    c.cls = text;
    text[0] = 0;
    GetWindowTextA(h, text, sizeof text);
    c.text = text;
    c.style = (DWORD)GetWindowLongA(h, GWL_STYLE);
    c.exStyle = (DWORD)GetWindowLongA(h, GWL_EXSTYLE);
    GetWindowRect(h, &c.rect);
    MapWindowPoints(NULL, g_seen->dialog, (POINT*)&c.rect, 2);
    c.byId = GetDlgItem(g_seen->dialog, c.id) == h;
    g_seen->controls.push_back(c);
    return TRUE;
}

INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM w, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        g_seen->initCalls++;
        g_seen->visibleDuringInit = IsWindowVisible(h) != 0;
        g_seen->focusProposal = GetDlgCtrlID((HWND)w);
        g_seen->dialog = h;
        /* The modal loop shows the dialog once it first finds its queue
           empty: a timer comes then, if not already due before. */
        SetTimer(h, 1, 10, NULL);
        return TRUE;
    }
    if (msg == WM_TIMER && !g_seen->looked) {
        if (!IsWindowVisible(h) && ++g_seen->hiddenTicks < 500) return TRUE;
        g_seen->looked = true;
        g_seen->style = (DWORD)GetWindowLongA(h, GWL_STYLE);
        g_seen->exStyle = (DWORD)GetWindowLongA(h, GWL_EXSTYLE);
        char text[64] = "";
        GetWindowTextA(h, text, sizeof text);
        g_seen->caption = text;
        GetClientRect(h, &g_seen->client);
        g_seen->units = RECT{4, 8, 4, 8};
        MapDialogRect(h, &g_seen->units);
        EnumChildWindows(h, ListControl, 0);
        EndDialog(h, 7);
        return TRUE;
    }
    return FALSE;
}

INT_PTR Run(const Bytes& t, Seen* seen)
{
    g_seen = seen;
    return DialogBoxIndirectParamA(NULL, (LPCDLGTEMPLATEA)t.b.data(), NULL, ProbeProc, 0);
}

/* Dialog units to pixels as the dialog manager converts them: v * base /
   units, rounded half away from zero. */
int Scaled(int v, int base, int units)
{
    int n = v * base * 2, d = units * 2;
    return n >= 0 ? (n + units) / d : -((-n + units) / d);
}
std::string Place(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

} // namespace

DIFFERS(WineRegistersCommonControlsAtLoad, PLATFORM_WINE,
        "Windows documents that a program calls InitCommonControlsEx before it makes a common control, and the "
        "layer holds it to that; Wine's comctl32 registers its classes as soon as it is loaded.");

ROW(Dialog, TemplateNamingACommonControlNeedsInitCommonControlsEx, BOTH)
{
    Seen before;
    TODO(WineRegistersCommonControlsAtLoad)
    Check("the dialog before InitCommonControlsEx", -1, (int)Run(Template(true), &before));
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    Check("InitCommonControlsEx", TRUE, InitCommonControlsEx(&icc));
    Seen after;
    Check("the dialog after", 7, (int)Run(Template(true), &after));
    Seen plain;
    Check("a template of Windows' own classes needs none", 7, (int)Run(Template(false), &plain));
}

/* Wine's dialog manager adds these to what the template says, as Windows'
   does: a 3D look and clipped siblings for the dialog, and its window edge
   and control-parent bits; no parent notifications from its controls. */
const DWORD DIALOG_ADDED = DS_3DLOOK | WS_CLIPSIBLINGS;
const DWORD DIALOG_EX_ADDED = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
const DWORD CONTROL_EX_ADDED = WS_EX_NOPARENTNOTIFY;

ROW(Dialog, BuiltFromTheTemplateShownAfterInit, BOTH)
{
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    Seen seen;
    Check("DialogBoxIndirectParamA returns what EndDialog was given", 7, (int)Run(Template(true), &seen));
    Check("WM_INITDIALOG", 1, seen.initCalls);
    Check("visible during WM_INITDIALOG", false, seen.visibleDuringInit);
    Check("the focus proposed: the first tab stop", (int)ID_BUTTON, seen.focusProposal);
    Check("the dialog gone after", FALSE, IsWindow(seen.dialog));
    Check("caption", "Probe", seen.caption);
    Check("style", Hex(DIALOG_STYLE | WS_VISIBLE | DIALOG_ADDED), Hex(seen.style));
    /* The template's extended style, WS_EX_WINDOWEDGE, and what the dialog manager adds. */
    Check("extended style", Hex(WS_EX_WINDOWEDGE | DIALOG_EX_ADDED), Hex(seen.exStyle));

    int bx = seen.units.left, by = seen.units.top;
    Note("base units " + std::to_string(bx) + " x " + std::to_string(by));
    Check("MapDialogRect converts every field alike", true, seen.units.right == bx && seen.units.bottom == by);
    Check("client area", Place(RECT{0, 0, Scaled(DIALOG_CX, bx, 4), Scaled(DIALOG_CY, by, 8)}), Place(seen.client));
    if (!Check("controls", (size_t)4, seen.controls.size())) return;
    for (size_t i = 0; i < 4; i++) {
        const Item& it = ITEMS[i];
        const Seen::Control& c = seen.controls[i];
        std::string what = "control " + std::to_string(i + 1) + " (" + it.cls + "): ";
        Check(what + "id, in template order", it.id, c.id);
        Check(what + "class", it.cls, c.cls);
        Check(what + "text", it.text, c.text);
        Check(what + "style", Hex(it.style | WS_CHILD), Hex(c.style));
        Check(what + "extended style", Hex(CONTROL_EX_ADDED), Hex(c.exStyle));
        int left = Scaled(it.x, bx, 4), top = Scaled(it.y, by, 8);
        Check(what + "place, origin and size converted apart",
              Place(RECT{left, top, left + Scaled(it.cx, bx, 4), top + Scaled(it.cy, by, 8)}), Place(c.rect));
        Check(what + "GetDlgItem finds it", true, c.byId);
    }
}

DIFFERS(OnlyDialogExTemplates, PLATFORM_HOST,
        "The layer's dialog manager reads DIALOGEX templates only, the form windres writes for the program's "
        "dialog; Windows reads the older DLGTEMPLATE too.");

ROW(Dialog, PlainDlgTemplateIsReadToo, BOTH)
{
    /* DLGTEMPLATE: style, extended style, item count, place; no menu, the
       default class, the caption; then one DLGITEMTEMPLATE. */
    Bytes t;
    t.U32(WS_POPUP | WS_CAPTION).U32(0).U16(1).U16(0).U16(0).U16(40).U16(20).U16(0).U16(0).Text("Old");
    t.Align4().U32(WS_VISIBLE).U32(0).U16(2).U16(2).U16(20).U16(10).U16(ID_BUTTON).Ordinal(0x0080).Text("B").U16(0);
    Seen seen;
    TODO(OnlyDialogExTemplates) Check("the dialog from a DLGTEMPLATE", 7, (int)Run(t, &seen));
}

/* The dialog of a program's own resources, by its resource name: a template
   cut short builds no dialog. One program shows the four, each a resource
   of its own. */
namespace {
INT_PTR CALLBACK EndsAtOnce(HWND h, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) EndDialog(h, 7);
    return msg == WM_INITDIALOG;
}
INT_PTR g_shown[4];
int WINAPI ShowsDialogsOneToFour(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    for (int i = 0; i < 4; i++) g_shown[i] = DialogBoxParamA(instance, MAKEINTRESOURCEA(i + 1), NULL, EndsAtOnce, 0);
    return 0;
}
} // namespace

ROW(Dialog, ResourceTemplateCutShortBuildsNoDialog,
    HOST_ONLY("Windows reads a template cut short past its end; the layer's resources have a size it holds to"))
{
    Bytes whole = Template(false);
    Bytes insideAnItem = whole, insideItsData = whole, insideTheHeader = whole;
    insideAnItem.b.resize(whole.b.size() - 14); /* in the scroll bar's class */
    insideItsData.b.resize(whole.b.size() - 3); /* in its creation data */
    insideTheHeader.b.resize(10);
    const struct {
        const char* name;
        const Bytes* dialog;
        int result;
    } rows[] = {{"whole", &whole, 7},
                {"cut short inside an item", &insideAnItem, -1},
                {"cut short inside an item's creation data", &insideItsData, -1},
                {"cut short inside the header", &insideTheHeader, -1}};
    Bytes res = ResFile();
    unsigned name = 1;
    for (const auto& row : rows) ResEntry(res, 5 /* RT_DIALOG */, name++, *row.dialog);
    if (!Check("the program's end", 0, RunProgramWithResources(res.b, ShowsDialogsOneToFour))) return;
    for (int i = 0; i < 4; i++) Check(std::string(rows[i].name) + ": DialogBoxParamA", rows[i].result, (int)g_shown[i]);
}

/* A program's dialog and icon, by their names among its module's resources
   (tests/layer/rows.rc): the dialog built with the parameter handed to
   WM_INITDIALOG, its result what EndDialog was given; a name that is no
   resource gives no dialog and no icon. */
namespace {
struct Shown {
    HICON icon = NULL, noIcon = (HICON)1;
    LPARAM param = 0;
    std::string caption;
    int buttons = 0;
    INT_PTR result = 0, noDialog = 0;
};
Shown g_own;
INT_PTR CALLBACK ReadsItself(HWND h, UINT msg, WPARAM, LPARAM l)
{
    if (msg != WM_INITDIALOG) return FALSE;
    g_own.param = l;
    char text[64] = "";
    GetWindowTextA(h, text, sizeof text);
    g_own.caption = text;
    g_own.buttons = GetDlgItem(h, 10) != NULL;
    SendMessageA(h, WM_SETICON, ICON_BIG, (LPARAM)g_own.icon);
    EndDialog(h, 12);
    return TRUE;
}
int WINAPI ShowsItsOwnDialog(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    g_own.icon = LoadIconA(instance, MAKEINTRESOURCEA(7));
    g_own.noIcon = LoadIconA(instance, MAKEINTRESOURCEA(99));
    g_own.result = DialogBoxParamA(instance, MAKEINTRESOURCEA(8), NULL, ReadsItself, 42);
    g_own.noDialog = DialogBoxParamA(instance, MAKEINTRESOURCEA(99), NULL, ReadsItself, 0);
    return 0;
}
} // namespace

ROW(Dialog, DialogBoxParamAAndLoadIconAFindTheModulesResources, BOTH)
{
    if (!Check("the program's end", 0, RunWithTheRowsResources(ShowsItsOwnDialog))) return;
    Check("LoadIconA of the icon", true, g_own.icon != NULL);
    Check("LoadIconA of a name that is no icon", (HICON)NULL, g_own.noIcon);
    Check("WM_INITDIALOG's parameter", (LPARAM)42, g_own.param);
    Check("the dialog's caption", "Row's dialog", g_own.caption);
    Check("its button", 1, g_own.buttons);
    Check("DialogBoxParamA: what EndDialog was given", (INT_PTR)12, g_own.result);
    Check("DialogBoxParamA of a name that is no dialog", (INT_PTR)-1, g_own.noDialog);
}

/* A WM_QUIT ends the modal loop and is left in the queue for the thread's
   own loop, with its exit code. */
namespace {
INT_PTR CALLBACK QuitsAtOnce(HWND h, UINT msg, WPARAM, LPARAM)
{
    if (msg == WM_INITDIALOG) {
        g_seen->dialog = h;
        PostThreadMessageA(GetCurrentThreadId(), WM_QUIT, 9, 0);
    }
    return msg == WM_INITDIALOG;
}
} // namespace

ROW(Dialog, QuitEndsTheModalLoopAndStaysForTheThreadsOwnLoop, BOTH)
{
    Seen seen;
    g_seen = &seen;
    DialogBoxIndirectParamA(NULL, (LPCDLGTEMPLATEA)Template(false).b.data(), NULL, QuitsAtOnce, 0);
    Check("the dialog gone once the loop returns", FALSE, IsWindow(seen.dialog));
    MSG m;
    memset(&m, 0, sizeof m);
    Check("the message the thread's own loop takes next", (UINT)WM_QUIT,
          PeekMessageA(&m, NULL, 0, 0, PM_REMOVE) ? m.message : 0);
    Check("its exit code", (WPARAM)9, m.wParam);
}
