/* Wine check: the tool opens its dialog, the dialog holds the 13 controls of
   the template in template order with their identifiers, classes and styles,
   and WM_CLOSE ends the process with exit code 0.

   Run as: check_dialog.exe APP_EXE [PET_EXE] [--hold DIR] */
#include "tools/wine/driver.h"
#include "res/resource.h"

/* Bits that the dialog manager or the run-state code may change at run time:
   WS_DISABLED follows the run state; WS_EX_NOPARENTNOTIFY is added to every
   dialog control by the dialog manager. */
#define STYLE_IGNORED WS_DISABLED
#define EXSTYLE_IGNORED WS_EX_NOPARENTNOTIFY

#define CHILD_VISIBLE (WS_CHILD | WS_VISIBLE)

typedef struct ExpectedControl {
    int id;
    int classOrdinal; /* as the template stores the class; 0 for a name */
    const char *className;
    DWORD style;
    DWORD exStyle;
    const char *text; /* code page 932; NULL where start-up writes the text */
    const char *name;
} ExpectedControl;

static const ExpectedControl EXPECTED[] = {
    {IDC_START, 0x80, "Button", CHILD_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 0,
     "\x8d\x82\x91\xac\x89\xbb\x83X\x83^\x81[\x83g", "IDC_START"},
    {IDC_LAYOUT, 0x80, "Button", CHILD_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0,
     "\x83\x89\x83\x93\x83`\x83\x83\x81[\x90\xae\x97\xf1", "IDC_LAYOUT"},
    {IDC_SPEED_SLIDER, 0, "msctls_trackbar32", CHILD_VISIBLE | TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 0,
     "Slider1", "IDC_SPEED_SLIDER"},
    {IDC_SPEED_LABEL, 0x82, "Static", CHILD_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE,
     NULL, "IDC_SPEED_LABEL"},
    {-1, 0x82, "Static", CHILD_VISIBLE | SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 0,
     "\x8dX\x90V\x91\xac\x93x \x81" "F", "speed caption"},
    {IDC_STOP, 0x80, "Button", CHILD_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 0,
     "\x8d\x82\x91\xac\x89\xbb\x83X\x83g\x83" "b\x83v", "IDC_STOP"},
    {IDC_COUNT_LABEL, 0x82, "Static", CHILD_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE,
     NULL, "IDC_COUNT_LABEL"},
    {-1, 0x82, "Static", CHILD_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0,
     "\x8bN\x93\xae\x8c\xc2\x90\x94", "count caption"},
    {IDC_COUNT_SPIN, 0x84, "ScrollBar", CHILD_VISIBLE | SBS_VERT, 0, "", "IDC_COUNT_SPIN"},
    {IDC_RESTART_CHECK, 0x80, "Button", CHILD_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, 0,
     "\x8ew\x92\xe8\x8e\x9e\x8a\xd4\x82\xa8\x82\xab\x82\xc9\x81"
     "A\x83\x89\x83\x93\x83`\x83\x83\x81[\x82\xf0\x8d\xc4\x8bN\x93\xae\x82\xb3\x82\xb9\x82\xe9",
     "IDC_RESTART_CHECK"},
    {-1, 0x82, "Static", CHILD_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0,
     "\x8bN\x93\xae\x8e\x9e\x8a\xd4", "minutes caption"},
    {IDC_MINUTES_LABEL, 0x82, "Static", CHILD_VISIBLE | SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE,
     NULL, "IDC_MINUTES_LABEL"},
    {IDC_MINUTES_SPIN, 0x84, "ScrollBar", CHILD_VISIBLE | SBS_VERT, 0, "", "IDC_MINUTES_SPIN"},
};
#define EXPECTED_COUNT ((int)(sizeof(EXPECTED) / sizeof(EXPECTED[0])))

static void CheckDialogWindow(HWND dialog)
{
    char text[512];
    char utf8[1024];
    GetWindowTextA(dialog, text, sizeof(text));
    DWORD style = (DWORD)GetWindowLongA(dialog, GWL_STYLE);
    DWORD exStyle = (DWORD)GetWindowLongA(dialog, GWL_EXSTYLE);
    RECT r;
    GetWindowRect(dialog, &r);
    Note("dialog %p caption \"%s\" style 0x%08lx exstyle 0x%08lx at %ld,%ld size %ldx%ld", (void *)dialog,
         Utf8(text, utf8, sizeof(utf8)), style, exStyle, r.left, r.top, r.right - r.left, r.bottom - r.top);
    /* The template's own styles; the dialog manager adds others such as
       WS_CLIPSIBLINGS and DS_3DLOOK, so only these are required. */
    DWORD required = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
    if ((style & required) != required)
        Fail("dialog style 0x%08lx lacks some of 0x%08lx", style, required);
    if (style & (WS_POPUP | DS_MODALFRAME | DS_CENTER))
        Fail("dialog style 0x%08lx has WS_POPUP, DS_MODALFRAME or DS_CENTER", style);
}

/* Walks the dialog's children in creation order (the template order) and
   compares each with its row. */
static void CheckControls(HWND dialog)
{
    int index = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT), index++) {
        char className[64];
        char text[512];
        char utf8[1024];
        GetClassNameA(child, className, sizeof(className));
        GetWindowTextA(child, text, sizeof(text));
        int id = GetDlgCtrlID(child);
        DWORD style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        DWORD exStyle = (DWORD)GetWindowLongA(child, GWL_EXSTYLE);
        Note("control %2d: id %5d class %-17s style 0x%08lx exstyle 0x%08lx text \"%s\"", index + 1, id, className,
             style, exStyle, Utf8(text, utf8, sizeof(utf8)));
        if (index >= EXPECTED_COUNT)
            continue;

        const ExpectedControl *row = &EXPECTED[index];
        if (id != row->id)
            Fail("control %d (%s): id %d, expected %d", index + 1, row->name, id, row->id);
        if (lstrcmpiA(className, row->className) != 0)
            Fail("control %d (%s): class %s, expected %s", index + 1, row->name, className, row->className);
        if ((style & ~STYLE_IGNORED) != row->style)
            Fail("control %d (%s): style 0x%08lx, expected 0x%08lx", index + 1, row->name, style & ~STYLE_IGNORED,
                 row->style);
        if ((exStyle & ~EXSTYLE_IGNORED) != row->exStyle)
            Fail("control %d (%s): extended style 0x%08lx, expected 0x%08lx", index + 1, row->name,
                 exStyle & ~EXSTYLE_IGNORED, row->exStyle);
        if (row->text != NULL && lstrcmpA(text, row->text) != 0) {
            char expected[1024];
            Fail("control %d (%s): text \"%s\", expected \"%s\"", index + 1, row->name, utf8,
                 Utf8(row->text, expected, sizeof(expected)));
        }
        /* The identified controls must also be reachable the way the tool
           reaches them. */
        if (row->id != -1 && GetDlgItem(dialog, row->id) != child)
            Fail("control %d (%s): GetDlgItem(%d) gives another window", index + 1, row->name, row->id);
    }
    if (index != EXPECTED_COUNT)
        Fail("%d controls, expected %d", index, EXPECTED_COUNT);
}

static WORD Word(const BYTE *p) { return (WORD)(p[0] | p[1] << 8); }
/* Past an ordinal (0xFFFF, n) or a zero-terminated UTF-16 name; the ordinal, or -1. */
static size_t SkipId(const BYTE *p, int *ordinal)
{
    *ordinal = -1;
    if (Word(p) == 0xFFFF) {
        *ordinal = Word(p + 2);
        return 4;
    }
    size_t n = 0;
    while (Word(p + n))
        n += 2;
    return n + 2;
}

/* How the exe's DIALOGEX template stores each control's class: the
   predefined ordinals for buttons, statics and scroll bars, a name for the
   trackbar. The window classes alone can't tell the two forms apart. */
static void CheckTemplateClasses(const char *app)
{
    HMODULE exe = LoadLibraryExA(app, NULL, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = exe ? FindResourceA(exe, MAKEINTRESOURCEA(IDD_MAIN), (LPCSTR)RT_DIALOG) : NULL;
    const BYTE *dlg = found ? (const BYTE *)LockResource(LoadResource(exe, found)) : NULL;
    if (dlg == NULL || Word(dlg) != 1 || Word(dlg + 2) != 0xFFFF) {
        Fail("no DIALOGEX template %d in %s", IDD_MAIN, app);
        if (exe)
            FreeLibrary(exe);
        return;
    }
    int count = Word(dlg + 16), ordinal;
    size_t p = 26;
    for (int i = 0; i < 3; i++)
        p += SkipId(dlg + p, &ordinal); /* menu, class, caption */
    p += 6;
    p += SkipId(dlg + p, &ordinal); /* font */
    for (int i = 0; i < count && i < EXPECTED_COUNT; i++) {
        p = (p + 3) & ~(size_t)3;
        p += 24;
        p += SkipId(dlg + p, &ordinal);
        int stored = ordinal < 0 ? 0 : ordinal;
        if (stored != EXPECTED[i].classOrdinal)
            Fail("control %d (%s): class stored as 0x%04x, expected 0x%04x (0: a name)", i + 1, EXPECTED[i].name,
                 stored, EXPECTED[i].classOrdinal);
        p += SkipId(dlg + p, &ordinal);
        p += 2 + Word(dlg + p);
    }
    Note("template classes checked for %d controls", count);
    FreeLibrary(exe);
}

int main(int argc, char **argv)
{
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args)) {
        fprintf(stderr, "usage: check_dialog.exe APP_EXE [PET_EXE] [--hold DIR]\n");
        return 2;
    }
    Note("ANSI code page %u", GetACP());
    if (!CheckCodePage())
        return DriverResult("check_dialog");

    CheckTemplateClasses(args.app);
    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.app, &pi))
        return DriverResult("check_dialog");
    DWORD start = GetTickCount();
    HWND dialog = WaitForDialog(&pi, 15000);
    if (dialog != NULL) {
        Note("dialog visible after %lu ms", GetTickCount() - start);
        CheckDialogWindow(dialog);
        CheckControls(dialog);
        HoldForScreenshot(args.hold, dialog);
        CloseAndWait(dialog, &pi, 10000);
        if (IsWindow(dialog))
            Fail("the dialog still exists after the process ended");
    }
    ReleaseProgram(&pi);
    return DriverResult("check_dialog");
}
