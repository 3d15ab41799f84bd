/* The dialog manager: builds a modal dialog from the compiled DIALOGEX
   template, hidden, creates its controls in template order, sends
   WM_INITDIALOG, and runs the modal loop on the calling thread until
   EndDialog, showing the dialog once the loop first finds its queue empty.

   Dialog units become pixels with fixed base units for the template font,
   DLG_BASE_X x DLG_BASE_Y = 6 x 12 (about what a 9-point Japanese UI font
   gives at 96 dpi): x px = x * 6 / 4, y px = y * 12 / 8, each rounded half
   away from zero, and a rectangle's origin and size converted apart, as
   Windows converts them. A captioned dialog gets FRAME_BORDER pixels of
   frame on every side and CAPTION_HEIGHT more on top; its template position
   is the outer top-left corner. Like Windows' dialog manager, it adds
   DS_3DLOOK and WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE and WS_EX_CONTROLPARENT to
   the dialog and WS_EX_NOPARENTNOTIFY to every control.

   DialogBoxParamW makes a Unicode dialog: its windows keep the template's
   UTF-16 texts and take their text messages in UTF-16. DialogBoxParamA
   makes an ANSI one, whose windows get those texts through the ANSI code
   page, as Wine makes them with the A calls: a character the code page
   lacks becomes '?'. */
#include "host/internal.h"

namespace host {

namespace {

struct Reader {
    const unsigned char* p;
    size_t n, off;
    bool ok = true;
    uint16_t U16()
    {
        if (off + 2 > n) {
            ok = false;
            return 0;
        }
        uint16_t v = (uint16_t)(p[off] | (p[off + 1] << 8));
        off += 2;
        return v;
    }
    uint32_t U32()
    {
        uint32_t lo = U16();
        return lo | ((uint32_t)U16() << 16);
    }
    void Align4() { off = (off + 3) & ~(size_t)3; }
    /* An ordinal or a UTF-16 string. */
    std::u16string Id(int* ordinal)
    {
        *ordinal = -1;
        uint16_t first = U16();
        if (first == 0xFFFF) {
            *ordinal = U16();
            return std::u16string();
        }
        std::u16string s;
        for (uint16_t c = first; c && ok; c = U16()) s += (char16_t)c;
        return s;
    }
    /* A class's name, in code page 932 as the layer's classes are named. */
    std::string Name(int* ordinal)
    {
        std::u16string s = Id(ordinal);
        return FromUtf16((const uint16_t*)s.data(), s.size());
    }
};

const char* OrdinalClass(int ordinal)
{
    switch (ordinal) {
    case 0x80: return "Button";
    case 0x82: return "Static";
    case 0x84: return "ScrollBar";
    }
    return ""; /* a class the layer doesn't have, such as an edit box */
}

/* v * base / units, rounded half away from zero, as MulDiv does. */
int Scaled(int v, int base, int units)
{
    long long n = (long long)v * base * 2, d = (long long)units * 2;
    return (int)(n >= 0 ? (n + units) / d : -((-n + units) / d));
}

int DluX(int v)
{
    return Scaled(v, DLG_BASE_X, 4);
}

int DluY(int v)
{
    return Scaled(v, DLG_BASE_Y, 8);
}

} // namespace

bool ParseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate* out)
{
    Reader r{data, size, 0};
    uint16_t version = r.U16(), signature = r.U16();
    if (version != 1 || signature != 0xFFFF) return false; /* only DIALOGEX */
    r.U32();                                               /* help id */
    DWORD exStyle = r.U32(), style = r.U32();
    int count = r.U16();
    int x = (int16_t)r.U16(), y = (int16_t)r.U16(), cx = (int16_t)r.U16(), cy = (int16_t)r.U16();
    int ord;
    r.Id(&ord); /* menu */
    r.Id(&ord); /* class */
    std::u16string caption = r.Id(&ord);
    if (style & DS_SETFONT) {
        r.U16(); /* point size */
        r.U16(); /* weight */
        r.U16(); /* italic, charset */
        r.Id(&ord);
    }
    std::vector<DialogItem> items;
    for (int i = 0; i < count && r.ok; i++) {
        r.Align4();
        DialogItem it;
        r.U32(); /* help id */
        it.exStyle = r.U32();
        it.style = r.U32();
        it.x = (int16_t)r.U16();
        it.y = (int16_t)r.U16();
        it.cx = (int16_t)r.U16();
        it.cy = (int16_t)r.U16();
        it.id = (int)r.U32();
        it.cls = r.Name(&ord);
        if (ord >= 0) it.cls = OrdinalClass(ord);
        it.text = r.Id(&ord);
        uint16_t extra = r.U16();
        r.off += extra;
        if (r.off > r.n) r.ok = false;
        items.push_back(it);
    }
    if (!r.ok) return false;
    *out = DialogTemplate{style, exStyle, x, y, cx, cy, caption, items};
    return true;
}

namespace {

/* A template's text as the dialog gets it: as it stands for a Unicode
   dialog; through the ANSI code page for an ANSI one, whose windows are made
   by the A calls, so that a character the code page lacks becomes '?'. */
std::u16string DialogText(const std::u16string& text, bool unicode)
{
    if (unicode) return text;
    bool exact;
    return AnsiToUtf16(Utf16ToAnsi(text, &exact));
}

/* Creates the dialog and its controls from a parsed template; null when a
   control's class isn't registered, as CreateDialog fails on Windows. */
HWND CreateDialogWindows(const DialogTemplate& t, HINSTANCE instance, HWND owner, DLGPROC proc, bool unicode)
{
    DWORD style = t.style, exStyle = t.exStyle;
    int x = t.x, y = t.y, cx = t.cx, cy = t.cy;
    const std::u16string caption = DialogText(t.caption, unicode);
    const std::vector<DialogItem>& items = t.items;
    int outerW = DluX(cx), outerH = DluY(cy);
    if (style & WS_CAPTION) {
        outerW += 2 * FRAME_BORDER;
        outerH += 2 * FRAME_BORDER + CAPTION_HEIGHT;
    }
    int px = DluX(x), py = DluY(y);
    Lock lk(g_lock);
    WNDPROC wp;
    /* Created hidden whatever the template says; the modal loop shows it. */
    HWND dlg = NewWindow(lk, exStyle | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT, "#32770", caption,
                         (style | DS_3DLOOK | WS_CLIPSIBLINGS) & ~(DWORD)WS_VISIBLE,
                         RECT{px, py, px + outerW, py + outerH}, NULL, 0, instance, &wp, unicode);
    (void)owner;
    if (!dlg) return NULL;
    Window* d = FindWindowRec(lk, dlg);
    d->isDialog = true;
    d->dlgProc = proc;
    for (const DialogItem& it : items) {
        int left = DluX(it.x), top = DluY(it.y);
        RECT rc = {left, top, left + DluX(it.cx), top + DluY(it.cy)};
        HWND c = NewWindow(lk, it.exStyle | WS_EX_NOPARENTNOTIFY, it.cls, DialogText(it.text, unicode),
                           it.style | WS_CHILD, rc, dlg, (int)(int16_t)it.id, instance, &wp, unicode);
        if (!c) {
            RemoveWindow(lk, dlg);
            return NULL;
        }
    }
    return dlg;
}

/* Builds the dialog and its controls; null when the template is bad or a
   control's class isn't registered. */
HWND BuildDialog(const unsigned char* data, size_t size, HINSTANCE instance, HWND owner, DLGPROC proc, bool unicode)
{
    DialogTemplate t;
    if (!ParseDialogTemplate(data, size, &t)) return NULL;
    return CreateDialogWindows(t, instance, owner, proc, unicode);
}

HWND FirstTabStop(HWND dlg)
{
    Lock lk(g_lock);
    HWND best = NULL;
    uintptr_t bestKey = ~(uintptr_t)0;
    for (auto& kv : g_windows) {
        Window* w = kv.second.get();
        if (w->parent == dlg && (w->style & WS_TABSTOP) && !(w->style & WS_DISABLED) && kv.first < bestKey) {
            best = w->hwnd;
            bestKey = kv.first;
        }
    }
    return best;
}

} // namespace

/* The dialog class's window procedure: the dialog procedure first, then the
   defaults of DefDlgProc for what it leaves (returns FALSE for). */
LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    DLGPROC proc;
    {
        Lock lk(g_lock);
        Window* d = LookUpWindow(lk, h);
        if (!d) return 0;
        proc = d->dlgProc;
    }
    if (msg == HOSTMSG_SYSPICK) {
        /* A pick from the system menu: grayed or disabled entries can't be chosen. */
        HMENU menu = GetSystemMenu(h, FALSE);
        bool found = false;
        bool enabled = MenuCommandEnabled(menu, (UINT)w, &found);
        if (found && enabled) SendInternal(h, WM_SYSCOMMAND, w, 0);
        return 0;
    }
    INT_PTR handled = proc ? proc(h, msg, w, l) : FALSE;
    if (handled) return msg == WM_INITDIALOG ? handled : TRUE;
    switch (msg) {
    case WM_CLOSE: {
        /* DefDlgProc turns a close into the Cancel command. */
        bool ended;
        {
            Lock lk(g_lock);
            Window* d = FindWindowRec(lk, h);
            ended = !d || d->dialogEnded;
        }
        if (!ended) PostInternal(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return 0;
    }
    case WM_INITDIALOG: return 0;
    }
    return NativeDefWindowProc(h, msg, w, l);
}

} // namespace host

using namespace host;

/* The modal dialog from a template's bytes: built, initialised, shown, and
   its loop run until EndDialog. The W calls make a Unicode dialog, the A
   calls an ANSI one; its loop is the same. */
static INT_PTR RunDialog(const unsigned char* data, size_t size, HINSTANCE instance, HWND owner, DLGPROC proc,
                         LPARAM param, bool unicode)
{
    HWND dlg = BuildDialog(data, size, instance, owner, proc, unicode);
    if (!dlg) return -1;
    SendInternal(dlg, WM_INITDIALOG, (WPARAM)FirstTabStop(dlg), param);
    INT_PTR result = 0;
    bool shown = false;
    for (;;) {
        MSG msg;
        {
            Lock lk(g_lock);
            ThreadRec* self = Self(lk);
            Window* d = FindWindowRec(lk, dlg);
            if (!d) break;
            if (d->dialogEnded) {
                result = d->dialogResult;
                break;
            }
            if (!NextMessage(lk, self, &msg, false, true)) {
                /* As Windows' modal loop does, it shows the dialog the first
                   time it finds the queue empty. */
                if (!shown) {
                    shown = true;
                    d = FindWindowRec(lk, dlg);
                    if (d && !d->dialogEnded) d->style |= WS_VISIBLE;
                    continue;
                }
                NextMessage(lk, self, &msg, true, true);
            }
            if (msg.message == WM_QUIT) {
                LeaveQuit(lk, self, msg);
                break;
            }
        }
        DispatchMessageA(&msg);
    }
    DestroyWindow(dlg);
    return result;
}

/* A template named by its number only. */
static INT_PTR DialogFromResource(HINSTANCE instance, const void* templateName, HWND owner, DLGPROC proc, LPARAM param,
                                  bool unicode)
{
    const unsigned char* data;
    size_t size;
    bool found;
    {
        Lock lk(g_lock);
        found = IS_INTRESOURCE(templateName) &&
                FindResource(lk, instance, 5 /* RT_DIALOG */, (int)(uintptr_t)templateName, &data, &size);
    }
    if (!found) {
        SetLastError(1813); /* ERROR_RESOURCE_TYPE_NOT_FOUND */
        return -1;
    }
    return RunDialog(data, size, instance, owner, proc, param, unicode);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    return DialogFromResource(instance, templateName, owner, proc, param, false);
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    return DialogFromResource(instance, templateName, owner, proc, param, true);
}

/* The template's size isn't given: it is read as far as its fields go,
   within the 64 KB a template can have. */
static INT_PTR DialogFromMemory(HINSTANCE instance, const DLGTEMPLATE* dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param, bool unicode)
{
    if (!dialogTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return RunDialog((const unsigned char*)dialogTemplate, 0x10000, instance, owner, proc, param, unicode);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param)
{
    return DialogFromMemory(instance, dialogTemplate, owner, proc, param, false);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param)
{
    return DialogFromMemory(instance, dialogTemplate, owner, proc, param, true);
}

/* Every field alike, with the base units of the layer's dialogs. */
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    {
        Lock lk(g_lock);
        Window* d = LookUpWindow(lk, dialog);
        if (!d || !d->isDialog || !rect) return FALSE;
    }
    *rect = RECT{DluX(rect->left), DluY(rect->top), DluX(rect->right), DluY(rect->bottom)};
    return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    Lock lk(g_lock);
    RecordCall("EndDialog %ld", (long)result);
    Window* d = LookUpWindow(lk, dialog);
    if (!d || !d->isDialog) return FALSE;
    d->dialogEnded = true;
    d->dialogResult = result;
    d->style &= ~(DWORD)WS_VISIBLE;
    /* As on Windows, a message wakes the modal loop, which ends the dialog once
       the handler has returned; without it, an EndDialog made while handling
       a sent message would wait for the next input. */
    d->thread->posted.push_back(MSG{dialog, WM_NULL, 0, 0, (DWORD)(uint64_t)SimNowMs(), {0, 0}});
    Wake(lk, d->thread);
    return TRUE;
}
