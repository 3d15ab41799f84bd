/* Window and menu texts in their two forms. Windows keeps them in UTF-16;
   an A call converts them through the ANSI code page (932 for these rows),
   so that a character it lacks, Korean here, becomes '?' there. A message
   reaches a window in the window's own form, converted where the sender's
   is the other: a dialog of the W calls and its controls take UTF-16, one
   of the A calls the ANSI code page, and gets its template's texts through
   it. The dialogs are a child's, read from outside, where a window's text
   reads as it is kept. Code page 936 named by number converts whatever the
   ANSI code page is. */
#include "tests/layer/templates.h"

namespace {

enum { ID_LABEL = 11, ID_BUTTON = 12 };
const DWORD DIALOG_STYLE = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

/* ラベル in code page 932; the Korean 한 has no character there. */
#define SJIS_LABEL "\x83\x89\x83\x78\x83\x8B"

WideText Of(const char16_t* s)
{
    WideText out;
    for (; *s; ++s) out += (WCHAR)*s;
    return out;
}
std::u16string Units(const WCHAR* s)
{
    std::u16string out;
    for (; *s; ++s) out += (char16_t)*s;
    return out;
}
/* Another process's window's text is read as kept, with no message. */
std::u16string TextW(HWND window)
{
    WCHAR text[64] = {0};
    GetWindowTextW(window, text, 64);
    return Units(text);
}
std::string TextA(HWND window)
{
    char text[64] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

Bytes Template()
{
    Bytes t = DialogHeader(DIALOG_STYLE, 2, 0, 0, 120, 40, u"Probe 한국");
    DialogItem(t, WS_VISIBLE, 5, 5, 60, 10, ID_LABEL, 0x0082, nullptr, u"ラベル 한");
    DialogItem(t, WS_VISIBLE | WS_TABSTOP, 70, 20, 40, 14, ID_BUTTON, 0x0080, nullptr, "OK");
    return t;
}

/* A child that shows the template's dialog, made by the W or the A call, and
   keeps it until it is ended. Another process reads a window's text as the
   platform keeps it, with no message. */
INT_PTR CALLBACK KeepsProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}
CHILD(ShowsAUnicodeDialog)
{
    Bytes t = Template();
    return (int)DialogBoxIndirectParamW(NULL, (LPCDLGTEMPLATEW)t.b.data(), NULL, KeepsProc, 0);
}
CHILD(ShowsAnAnsiDialog)
{
    Bytes t = Template();
    return (int)DialogBoxIndirectParamA(NULL, (LPCDLGTEMPLATEA)t.b.data(), NULL, KeepsProc, 0);
}

struct ChildDialog {
    PROCESS_INFORMATION child;
    HWND dialog = NULL, label = NULL;
};
/* The child's dialog, found among the top-level dialogs by its process. */
bool Show(bool wide, ChildDialog* s)
{
    std::string app, command;
    ChildCommand(wide ? "ShowsAUnicodeDialog" : "ShowsAnAnsiDialog", &app, &command);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!Require(CreateProcessA(app.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &s->child) != 0,
                 "the child started"))
        return false;
    WaitFor(
        [s] {
            for (HWND w = NULL; (w = FindWindowExA(NULL, w, "#32770", NULL)) != NULL;) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == s->child.dwProcessId && IsWindowVisible(w)) s->dialog = w;
            }
            return s->dialog != NULL;
        },
        20000);
    s->label = s->dialog ? GetDlgItem(s->dialog, ID_LABEL) : NULL;
    return Require(s->label != NULL, std::string("the child's ") + (wide ? "W" : "A") + " dialog shows");
}
void End(ChildDialog* s)
{
    TerminateProcess(s->child.hProcess, 0);
    WaitForSingleObject(s->child.hProcess, 30000);
    CloseHandle(s->child.hThread);
    CloseHandle(s->child.hProcess);
}

} // namespace

DIFFERS(WineControlsTakeEitherForm, PLATFORM_WINE,
        "Windows documents that a message reaches a window procedure in the window's own character set, translated "
        "where the sender's differs; a control the A calls made is an ANSI window, so a UTF-16 text set on it goes "
        "through the ANSI code page. Wine's built-in controls take either form as it comes and keep it.");

ROW(Texts, DialogsOfTheWCallsKeepTheTemplatesTextsAndOfTheACallsConvertThem, BOTH)
{
    const struct {
        bool wide;
        const char16_t *caption, *label;
    } rows[] = {
        {true, u"Probe 한국", u"ラベル 한"},
        {false, u"Probe ??", u"ラベル ?"},
    };
    for (const auto& row : rows) {
        std::string form = row.wide ? "W dialog: " : "A dialog: ";
        ChildDialog s;
        if (!Show(row.wide, &s)) continue;
        Check(form + "a Unicode window", row.wide, IsWindowUnicode(s.dialog) != 0);
        Check(form + "caption", std::u16string(row.caption), TextW(s.dialog));
        Check(form + "label", std::u16string(row.label), TextW(s.label));
        Check(form + "label read by the A call", std::string(SJIS_LABEL " ?"), TextA(s.label));
        End(&s);
    }
}

/* A text set in one form reads in the other through the ANSI code page, and
   reaches an ANSI window through it; WM_SETTEXT and WM_GETTEXT sent with
   SendMessageA are converted alike. */
ROW(Texts, WindowTextsSetInOneFormReadInTheOther, BOTH)
{
    ChildDialog w;
    if (Show(true, &w)) {
        SetWindowTextA(w.label, SJIS_LABEL);
        Check("W dialog: set by the A call, read by the W call", std::u16string(u"ラベル"), TextW(w.label));
        SetWindowTextW(w.label, Of(u"한 ラベル").c_str());
        Check("W dialog: set by the W call", std::u16string(u"한 ラベル"), TextW(w.label));
        Check("W dialog: read by the A call", std::string("? " SJIS_LABEL), TextA(w.label));
        SendMessageA(w.label, WM_SETTEXT, 0, (LPARAM) "A " SJIS_LABEL);
        Check("W dialog: WM_SETTEXT by SendMessageA", std::u16string(u"A ラベル"), TextW(w.label));
        char text[16] = "";
        LRESULT n = SendMessageA(w.label, WM_GETTEXT, sizeof text, (LPARAM)text);
        Check("W dialog: WM_GETTEXT by SendMessageA", std::string("A " SJIS_LABEL), std::string(text));
        Check("W dialog: WM_GETTEXT's count of bytes", (LRESULT)8, n);
        End(&w);
    }
    ChildDialog a;
    if (Show(false, &a)) {
        SetWindowTextA(a.label, SJIS_LABEL);
        Check("A dialog: set by the A call, read by the W call", std::u16string(u"ラベル"), TextW(a.label));
        SetWindowTextW(a.label, Of(u"한 ラベル").c_str());
        TODO(WineControlsTakeEitherForm)
        Check("A dialog: set by the W call, through the ANSI code page", std::u16string(u"? ラベル"), TextW(a.label));
        End(&a);
    }
}

/* Menus keep their items' texts in UTF-16 whichever call inserted them;
   cch counts the units of the W form and the bytes of the A form. The
   record is the short one, without hbmpItem, in both forms. */
ROW(Texts, MenuItemTextsInsertedAndReadInEitherForm, BOTH)
{
    HMENU menu = CreatePopupMenu();
    WideText item = Of(u"メニュー 한");
    MENUITEMINFOW w;
    memset(&w, 0, sizeof w);
    w.cbSize = 44;
    w.fMask = MIIM_ID | MIIM_TYPE;
    w.fType = MFT_STRING;
    w.wID = 7;
    w.dwTypeData = &item[0];
    w.cch = (UINT)item.size();
    Check("InsertMenuItemW", TRUE, InsertMenuItemW(menu, 0, TRUE, &w));
    MENUITEMINFOA a;
    memset(&a, 0, sizeof a);
    a.cbSize = 44;
    a.fMask = MIIM_ID | MIIM_TYPE;
    a.fType = MFT_STRING;
    a.wID = 8;
    char sjis[] = SJIS_LABEL;
    a.dwTypeData = sjis;
    a.cch = sizeof sjis - 1;
    Check("InsertMenuItemA", TRUE, InsertMenuItemA(menu, 1, TRUE, &a));

    const struct {
        UINT position;
        const char16_t* wide;
        UINT units;
        const char* ansi;
        UINT bytes;
    } rows[] = {
        {0, u"メニュー 한", 6, "\x83\x81\x83\x6A\x83\x85\x81\x5B ?", 10},
        {1, u"ラベル", 3, SJIS_LABEL, 6},
    };
    for (const auto& row : rows) {
        std::string at = "item " + std::to_string(row.position) + ": ";
        WCHAR wide[32] = {0};
        MENUITEMINFOW rw;
        memset(&rw, 0, sizeof rw);
        rw.cbSize = sizeof rw;
        rw.fMask = MIIM_STRING;
        Check(at + "GetMenuItemInfoW asks the size", TRUE, GetMenuItemInfoW(menu, row.position, TRUE, &rw));
        Check(at + "the units", row.units, rw.cch);
        rw.dwTypeData = wide;
        rw.cch = 32;
        GetMenuItemInfoW(menu, row.position, TRUE, &rw);
        Check(at + "the W text", std::u16string(row.wide), Units(wide));
        char ansi[32] = "";
        MENUITEMINFOA ra;
        memset(&ra, 0, sizeof ra);
        ra.cbSize = sizeof ra;
        ra.fMask = MIIM_STRING;
        Check(at + "GetMenuItemInfoA asks the size", TRUE, GetMenuItemInfoA(menu, row.position, TRUE, &ra));
        Check(at + "the bytes", row.bytes, ra.cch);
        ra.dwTypeData = ansi;
        ra.cch = sizeof ansi;
        GetMenuItemInfoA(menu, row.position, TRUE, &ra);
        Check(at + "the A text", std::string(row.ansi), std::string(ansi));
    }
}

/* Named by number, code page 936 reads the Shift-JIS bytes of 個, 分 and 回
   as the Chinese characters they are there, and has no Korean. */
ROW(Texts, CodePage936NamedByNumber, BOTH)
{
    WCHAR out[8] = {0};
    int n = MultiByteToWideChar(936, 0, "\x8C\xC2\x95\xAA\x89\xF1", -1, out, 8);
    Check("Shift-JIS bytes in code page 936: units with the terminator", 4, n);
    Check("Shift-JIS bytes in code page 936", std::u16string(u"\u5C44\u6698\u591E"), Units(out));
    n = MultiByteToWideChar(932, 0, "\x8C\xC2\x95\xAA\x89\xF1", -1, out, 8);
    Check("the same bytes in code page 932", std::u16string(u"個分回"), Units(out));
    const struct {
        const char* name;
        const char16_t* text;
        const char* bytes;
        BOOL usedDefault;
    } rows[] = {
        {"個分回", u"個分回", "\x82\x80\xB7\xD6\xBB\xD8", FALSE},
        {"Korean", u"한", "?", TRUE},
    };
    for (const auto& row : rows) {
        char bytes[8] = "";
        BOOL usedDefault = 2;
        WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, Of(row.text).c_str(), -1, bytes, sizeof bytes, NULL,
                            &usedDefault);
        Check(std::string(row.name) + " in code page 936", HexBytes(row.bytes), HexBytes(bytes));
        Check(std::string(row.name) + ": the default character used", row.usedDefault, usedDefault);
    }
}
