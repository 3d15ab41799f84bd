/* Window objects: classes, creation and destruction, styles, texts, geometry,
   and the top-level queries. Top-level windows enumerate in z-order: each
   new one goes on top, and SetWindowPos moves one (the layer activates
   nothing, which would reorder them too). */
#include <algorithm>
#include <cctype>

#include "host/internal.h"

namespace host {

std::map<uintptr_t, std::unique_ptr<Window>> g_windows;
std::vector<HWND> g_topLevel;
int g_desktopWidth = DEFAULT_DESKTOP_WIDTH, g_desktopHeight = DEFAULT_DESKTOP_HEIGHT;

namespace {

uintptr_t g_nextWindow = 0x10000;
const HWND kDesktop = (HWND)(uintptr_t)0x10010;

struct ClassRec {
    WNDPROC proc;
};
/* Window classes belong to the process that registered them. */
std::map<std::pair<DWORD, std::string>, ClassRec> g_classes;
/* Their names are atoms of the session, as on Windows: one for every
   process's class of that name in any case, spelt as first registered, and
   kept while a class of that name is registered. */
struct ClassAtom {
    std::string spelling;
    int classes = 0;
};
std::map<std::string, ClassAtom> g_classAtoms;

void ReleaseClassAtom(const std::string& lower)
{
    auto it = g_classAtoms.find(lower);
    if (it != g_classAtoms.end() && --it->second.classes <= 0) g_classAtoms.erase(it);
}

bool SameProcess(Lock& lk, Window* w)
{
    return w->thread->proc == Self(lk)->proc;
}

int CopyText(const std::string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    int n = std::min((int)text.size(), size - 1);
    std::memcpy(buffer, text.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

HWND NewHandleValue(Lock& lk)
{
    RequireWorldLock(lk);
    g_nextWindow += 4;
    if (g_nextWindow == (uintptr_t)kDesktop) g_nextWindow += 4;
    return (HWND)g_nextWindow;
}

} // namespace

bool IsUnicode(HWND h)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, h);
    return w && w->unicode;
}

/* As much of the text as fits with its terminator: whole characters in the
   ANSI code page, whole units in UTF-16. */
int CopyAnsiText(const std::u16string& text, LPSTR buffer, WPARAM size)
{
    if (!buffer || size == 0) return 0;
    bool exact;
    std::string ansi = Utf16ToAnsi(text, &exact);
    size_t n = 0;
    while (n < ansi.size()) {
        size_t step = IsAnsiLeadByte((unsigned char)ansi[n]) && n + 1 < ansi.size() ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    std::memcpy(buffer, ansi.data(), n);
    buffer[n] = 0;
    return (int)n;
}

int CopyWideText(const std::u16string& text, LPWSTR buffer, WPARAM size)
{
    if (!buffer || size == 0) return 0;
    size_t n = std::min(text.size(), (size_t)size - 1);
    for (size_t i = 0; i < n; ++i) buffer[i] = (WCHAR)text[i];
    buffer[n] = 0;
    return (int)n;
}

LRESULT DefaultTextMessage(HWND h, UINT msg, WPARAM w, LPARAM l, bool wide)
{
    Lock lk(g_lock);
    Window* win = LookUpWindow(lk, h);
    if (msg == WM_SETTEXT) {
        if (!win) return FALSE;
        if (wide) win->text = WideText((LPCWSTR)l);
        else win->text = AnsiToUtf16(l ? (LPCSTR)l : "");
        return TRUE;
    }
    if (!win || !l) return 0;
    return wide ? CopyWideText(win->text, (LPWSTR)l, w) : CopyAnsiText(win->text, (LPSTR)l, w);
}

/* The caller's form converted to the window's: a text set becomes the
   other form's characters, '?' for one the ANSI code page lacks; a text
   read comes back in the caller's form, cut to its buffer. */
LRESULT SendTextMessage(HWND h, UINT msg, WPARAM w, LPARAM l, bool wide)
{
    if (IsUnicode(h) == wide) return SendInternal(h, msg, w, l);
    bool exact;
    if (msg == WM_SETTEXT) {
        if (wide) {
            std::string ansi = Utf16ToAnsi(WideText((LPCWSTR)l), &exact);
            return SendInternal(h, msg, w, (LPARAM)ansi.c_str());
        }
        std::u16string text = AnsiToUtf16(l ? (LPCSTR)l : "");
        return SendInternal(h, msg, w, (LPARAM)text.c_str());
    }
    if (w == 0 || !l) return 0;
    if (wide) {
        /* Each character of the ANSI code page is at most two bytes. */
        std::string ansi(2 * w + 2, '\0');
        LRESULT n = SendInternal(h, msg, (WPARAM)ansi.size(), (LPARAM)&ansi[0]);
        return CopyWideText(AnsiToUtf16(ansi.substr(0, (size_t)std::max<LRESULT>(n, 0))), (LPWSTR)l, w);
    }
    /* Each unit gives at least one byte, so w units fill the buffer. */
    std::u16string text(w + 1, u'\0');
    LRESULT n = SendInternal(h, msg, w + 1, (LPARAM)&text[0]);
    return CopyAnsiText(text.substr(0, (size_t)std::max<LRESULT>(n, 0)), (LPSTR)l, w);
}

Window* FindWindowRec(Lock& lk, HWND h)
{
    RequireWorldLock(lk);
    auto it = g_windows.find((uintptr_t)h);
    return it == g_windows.end() ? nullptr : it->second.get();
}

Window* LookUpWindow(Lock& lk, HWND h)
{
    Window* w = FindWindowRec(lk, h);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

RECT ScreenRect(Lock& lk, const Window* w)
{
    RECT r = w->rect;
    const Window* p = w->parent ? FindWindowRec(lk, w->parent) : nullptr;
    if (p) {
        RECT pr = ScreenRect(lk, p);
        LONG ox = pr.left, oy = pr.top;
        if (p->style & WS_CAPTION) {
            ox += FRAME_BORDER;
            oy += FRAME_BORDER + CAPTION_HEIGHT;
        }
        r.left += ox;
        r.right += ox;
        r.top += oy;
        r.bottom += oy;
    }
    return r;
}

std::string Describe(Lock& lk, HWND h)
{
    if (h == kDesktop) return "desktop";
    Window* w = FindWindowRec(lk, h);
    if (!w) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "dead:%lx", (unsigned long)(uintptr_t)h);
        return buf;
    }
    if (w->isDialog) return "dialog";
    if (w->parent) return "ctl" + std::to_string(w->id);
    char buf[32];
    std::snprintf(buf, sizeof buf, "#%lx", (unsigned long)(uintptr_t)h);
    return w->className + buf;
}

HWND NewWindow(Lock& lk, DWORD exStyle, const std::string& cls, const std::u16string& title, DWORD style, RECT rect,
               HWND parent, int id, HINSTANCE instance, WNDPROC* procOut, bool unicode)
{
    ThreadRec* self = Self(lk);
    std::string canonical;
    WNDPROC proc = nullptr;
    auto it = g_classes.find({self->proc->pid, Lower(cls)});
    if (it != g_classes.end()) {
        canonical = g_classAtoms[Lower(cls)].spelling;
        proc = it->second.proc;
    } else if (!LookupSystemClass(lk, cls, &canonical, &proc)) {
        SetLastError(1407); /* ERROR_CANNOT_FIND_WND_CLASS */
        return NULL;
    }
    auto w = std::make_unique<Window>();
    HWND h = NewHandleValue(lk);
    w->hwnd = h;
    w->className = canonical;
    w->text = title;
    w->unicode = unicode;
    w->style = style;
    w->exStyle = exStyle;
    w->rect = rect;
    w->parent = parent;
    w->id = id;
    w->thread = self;
    w->proc = proc;
    w->instance = instance;
    w->needsPaint = true;
    g_windows[(uintptr_t)h] = std::move(w);
    if (!parent) g_topLevel.insert(g_topLevel.begin(), h);
    *procOut = proc;
    return h;
}

/* Removes a window and its children from the tables. No messages: used when a
   thread ends or its process is terminated. Sends still queued for them are
   answered with 0 when their turn comes. */
void RemoveWindow(Lock& lk, HWND h)
{
    std::vector<HWND> children;
    for (auto& kv : g_windows)
        if (kv.second->parent == h) children.push_back(kv.second->hwnd);
    for (HWND c : children) RemoveWindow(lk, c);
    Window* w = FindWindowRec(lk, h);
    if (!w) return;
    if (w->sysMenu) FreeMenu(lk, w->sysMenu);
    g_windows.erase((uintptr_t)h);
    g_topLevel.erase(std::remove(g_topLevel.begin(), g_topLevel.end(), h), g_topLevel.end());
}

void DestroyWindowsOf(Lock& lk, ThreadRec* t)
{
    RequireWorldLock(lk);
    std::vector<HWND> mine;
    for (auto& kv : g_windows)
        if (kv.second->thread == t) mine.push_back(kv.second->hwnd);
    for (HWND h : mine) RemoveWindow(lk, h);
}

void ForgetClassesOf(Lock& lk, DWORD pid)
{
    RequireWorldLock(lk);
    for (auto it = g_classes.begin(); it != g_classes.end();) {
        if (it->first.first != pid) {
            ++it;
            continue;
        }
        ReleaseClassAtom(it->first.second);
        it = g_classes.erase(it);
    }
}

void ResetWindows(Lock& lk)
{
    RequireWorldLock(lk);
    g_windows.clear();
    g_topLevel.clear();
    g_classes.clear();
    g_classAtoms.clear();
    g_desktopWidth = DEFAULT_DESKTOP_WIDTH;
    g_desktopHeight = DEFAULT_DESKTOP_HEIGHT;
    g_workAreaSet = false;
}

} // namespace host

using namespace host;

/* A class registered first as "ABC" makes every process's "abc" window
   report "ABC" while it is registered. */
ATOM RegisterClassA(const WNDCLASSA* wc)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (!wc || !wc->lpszClassName || !wc->lpfnWndProc) return 0;
    std::string lower = Lower(wc->lpszClassName);
    auto key = std::make_pair(self->proc->pid, lower);
    if (g_classes.count(key)) {
        SetLastError(1410); /* ERROR_CLASS_ALREADY_EXISTS */
        return 0;
    }
    g_classes[key] = ClassRec{wc->lpfnWndProc};
    ClassAtom& atom = g_classAtoms[lower];
    if (atom.classes++ == 0) atom.spelling = wc->lpszClassName;
    return (ATOM)(0xC000 + std::distance(g_classAtoms.begin(), g_classAtoms.find(lower)));
}

/* The instance is not looked at: classes are the registering process's. */
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    (void)instance;
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (!className || g_classes.erase(std::make_pair(self->proc->pid, Lower(className))) == 0) {
        SetLastError(1411); /* ERROR_CLASS_DOES_NOT_EXIST */
        return FALSE;
    }
    ReleaseClassAtom(Lower(className));
    return TRUE;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    (void)param;
    if (x == CW_USEDEFAULT) x = y = 100;
    if (width == CW_USEDEFAULT) width = height = 200;
    RECT r = {x, y, x + width, y + height};
    int id = (style & WS_CHILD) ? (int)(intptr_t)menu : 0;
    WNDPROC proc;
    HWND h;
    {
        Lock lk(g_lock);
        h = NewWindow(lk, exStyle, className ? className : "", AnsiToUtf16(title ? title : ""), (DWORD)style, r, parent,
                      id, instance, &proc);
    }
    if (!h) return NULL;
    if (CallProc(h, proc, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(h);
        return NULL;
    }
    return h;
}

BOOL DestroyWindow(HWND window)
{
    WNDPROC proc;
    std::vector<HWND> children;
    {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, window);
        if (!w || w->thread != Self(lk)) return FALSE;
        proc = w->proc;
        for (auto& kv : g_windows)
            if (kv.second->parent == window) children.push_back(kv.second->hwnd);
    }
    CallProc(window, proc, WM_DESTROY, 0, 0);
    for (HWND c : children) DestroyWindow(c);
    CallProc(window, proc, WM_NCDESTROY, 0, 0);
    Lock lk(g_lock);
    RemoveWindow(lk, window);
    return TRUE;
}

BOOL IsWindow(HWND window)
{
    Lock lk(g_lock);
    return window == kDesktop || FindWindowRec(lk, window) != nullptr;
}

BOOL IsWindowVisible(HWND window)
{
    Lock lk(g_lock);
    for (Window* w = LookUpWindow(lk, window); w; w = w->parent ? FindWindowRec(lk, w->parent) : nullptr) {
        if (!(w->style & WS_VISIBLE)) return FALSE;
        if (!w->parent) return TRUE;
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Lock lk(g_lock);
    for (auto& kv : g_windows)
        if (kv.second->parent == dialog && kv.second->parent && kv.second->id == id) return kv.second->hwnd;
    SetLastError(1421); /* ERROR_CONTROL_ID_NOT_FOUND */
    return NULL;
}

int GetDlgCtrlID(HWND window)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    return w ? w->id : 0;
}

LONG GetWindowLongA(HWND window, int index)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w) return 0;
    switch (index) {
    case GWL_STYLE: return (LONG)w->style;
    case GWL_EXSTYLE: return (LONG)w->exStyle;
    case GWL_HINSTANCE: return (LONG)(uintptr_t)w->instance;
    }
    SetLastError(1413); /* ERROR_INVALID_INDEX */
    return 0;
}

/* The style alone can be set. */
LONG SetWindowLongA(HWND window, int index, LONG value)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w) return 0;
    RecordCall("SetWindowLongA %s %d 0x%08X", Describe(lk, window).c_str(), index, (unsigned)value);
    if (index != GWL_STYLE) {
        SetLastError(1413); /* ERROR_INVALID_INDEX */
        return 0;
    }
    LONG old = (LONG)w->style;
    w->style = (DWORD)value;
    return old;
}

/* Within the caller's own process the text is asked of the window's thread
   (WM_GETTEXT, a send that waits for that thread); for another process's
   window the stored text is read directly, as Windows does. */
int GetWindowTextA(HWND window, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, window);
        if (!w) return 0;
        if (!SameProcess(lk, w)) return CopyAnsiText(w->text, buffer, (WPARAM)size);
    }
    return (int)SendTextMessage(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer, false);
}

int GetWindowTextW(HWND window, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, window);
        if (!w) return 0;
        if (!SameProcess(lk, w)) return CopyWideText(w->text, buffer, (WPARAM)size);
    }
    return (int)SendTextMessage(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer, true);
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    {
        Lock lk(g_lock);
        if (!LookUpWindow(lk, window)) return FALSE;
        RecordCall("SetWindowTextA %s %s", Describe(lk, window).c_str(), HexText(text ? text : "").c_str());
    }
    return (BOOL)SendTextMessage(window, WM_SETTEXT, 0, (LPARAM)(text ? text : ""), false);
}

BOOL IsWindowUnicode(HWND window)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    return w && w->unicode;
}

BOOL SetWindowTextW(HWND window, LPCWSTR text)
{
    static const WCHAR none[1] = {0};
    {
        Lock lk(g_lock);
        if (!LookUpWindow(lk, window)) return FALSE;
        RecordCall("SetWindowTextW %s %s", Describe(lk, window).c_str(), HexOfCp932(WideText(text)).c_str());
    }
    return (BOOL)SendTextMessage(window, WM_SETTEXT, 0, (LPARAM)(text ? text : none), true);
}

int GetClassNameA(HWND window, LPSTR buffer, int size)
{
    Lock lk(g_lock);
    if (window == kDesktop) return CopyText("#32769", buffer, size);
    Window* w = LookUpWindow(lk, window);
    if (!w) return 0;
    auto atom = g_classAtoms.find(Lower(w->className));
    return CopyText(atom != g_classAtoms.end() ? atom->second.spelling : w->className, buffer, size);
}

/* For the rectangle calls: the desktop's rectangle (and *w null), or the
   window's record; false when the handle is neither. */
static bool DesktopOrWindow(Lock& lk, HWND window, LPRECT rect, Window** w)
{
    *w = nullptr;
    if (window == kDesktop) {
        *rect = RECT{0, 0, g_desktopWidth, g_desktopHeight};
        return true;
    }
    *w = LookUpWindow(lk, window);
    return *w != nullptr;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    Lock lk(g_lock);
    Window* w;
    if (!DesktopOrWindow(lk, window, rect, &w)) return FALSE;
    if (w) *rect = ScreenRect(lk, w);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    Lock lk(g_lock);
    Window* w;
    if (!DesktopOrWindow(lk, window, rect, &w)) return FALSE;
    if (!w) return TRUE;
    LONG cw = w->rect.right - w->rect.left, ch = w->rect.bottom - w->rect.top;
    if (w->style & WS_CAPTION) {
        cw -= 2 * FRAME_BORDER;
        ch -= 2 * FRAME_BORDER + CAPTION_HEIGHT;
    }
    *rect = RECT{0, 0, std::max<LONG>(cw, 0), std::max<LONG>(ch, 0)};
    return TRUE;
}

/* Where a window's client area starts on the screen; the screen's own origin
   for the desktop and null. */
static POINT ClientOrigin(Lock& lk, HWND h)
{
    Window* w = h && h != kDesktop ? FindWindowRec(lk, h) : nullptr;
    if (!w) return POINT{0, 0};
    RECT r = ScreenRect(lk, w);
    POINT p = {r.left, r.top};
    if (w->style & WS_CAPTION) {
        p.x += FRAME_BORDER;
        p.y += FRAME_BORDER + CAPTION_HEIGHT;
    }
    return p;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    Lock lk(g_lock);
    if ((from && from != kDesktop && !LookUpWindow(lk, from)) || (to && to != kDesktop && !LookUpWindow(lk, to)))
        return 0;
    POINT a = ClientOrigin(lk, from), b = ClientOrigin(lk, to);
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; i < count; i++) {
        points[i].x += dx;
        points[i].y += dy;
    }
    SetLastError(0);
    return (int)MAKELONG(dx, dy);
}

void host::PackMove(int x, int y, int width, int height, WPARAM* w, LPARAM* l)
{
    *w = (WPARAM)(uint32_t)x | (WPARAM)(uint32_t)y << 32;
    *l = (LPARAM)((uint64_t)(uint32_t)width | (uint64_t)(uint32_t)height << 32);
}

void host::ApplyMove(HWND h, WPARAM w, LPARAM l)
{
    int x = (int)(uint32_t)w, y = (int)(uint32_t)(w >> 32);
    int width = (int)(uint32_t)(uint64_t)l, height = (int)(uint32_t)((uint64_t)l >> 32);
    Lock lk(g_lock);
    Window* win = FindWindowRec(lk, h);
    if (!win) return;
    win->rect = RECT{x, y, x + width, y + height};
    win->needsPaint = true;
}

/* A window of another thread is moved by that thread, as on Windows: the caller
   waits for it as a send waits, with no bound; an asynchronous request is
   queued instead, and the owner applies it the next time it looks at its
   queue, so a hung owner moves only once it recovers. */
static BOOL PlaceWindow(const char* line, HWND window, int x, int y, int width, int height, bool repaint, bool async)
{
    WPARAM w;
    LPARAM l;
    PackMove(x, y, width, height, &w, &l);
    {
        Lock lk(g_lock);
        RecordCall("%s", line);
        Window* win = LookUpWindow(lk, window);
        if (!win) return FALSE;
        if (win->thread == Self(lk)) {
            win->rect = RECT{x, y, x + width, y + height};
            if (repaint) win->needsPaint = true;
            return TRUE;
        }
    }
    if (async) return NotifyInternal(window, HOSTMSG_MOVE, w, l) ? TRUE : FALSE;
    SendInternal(window, HOSTMSG_MOVE, w, l);
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint)
{
    char line[128];
    {
        Lock lk(g_lock);
        std::snprintf(line, sizeof line, "MoveWindow %s %d %d %d %d %d", Describe(lk, window).c_str(), x, y, width,
                      height, repaint ? 1 : 0);
    }
    return PlaceWindow(line, window, x, y, width, height, repaint != FALSE, false);
}

/* Moves, sizes, and puts a top-level window in the z-order after
   insertAfter (on top for HWND_TOP); activation is not modelled. The
   z-order changes at once, where Windows has the owner of another thread's
   window make that change with the move. */
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    char line[128];
    RECT now = {0, 0, 0, 0};
    {
        Lock lk(g_lock);
        std::snprintf(line, sizeof line, "SetWindowPos %s %d %d %d %d 0x%04X", Describe(lk, window).c_str(), x, y,
                      width, height, flags);
        Window* win = FindWindowRec(lk, window);
        if (win) now = win->rect;
        auto at = std::find(g_topLevel.begin(), g_topLevel.end(), window);
        if (win && !(flags & SWP_NOZORDER) && at != g_topLevel.end() && insertAfter != window) {
            g_topLevel.erase(at);
            auto after = std::find(g_topLevel.begin(), g_topLevel.end(), insertAfter);
            g_topLevel.insert(after == g_topLevel.end() ? g_topLevel.begin() : after + 1, window);
        }
    }
    if (flags & SWP_NOMOVE) {
        x = now.left;
        y = now.top;
    }
    if (flags & SWP_NOSIZE) {
        width = now.right - now.left;
        height = now.bottom - now.top;
    }
    return PlaceWindow(line, window, x, y, width, height, true, (flags & SWP_ASYNCWINDOWPOS) != 0);
}

HWND GetDesktopWindow(void)
{
    return kDesktop;
}

int GetSystemMetrics(int index)
{
    Lock lk(g_lock);
    if (index == SM_CXSCREEN) return g_desktopWidth;
    if (index == SM_CYSCREEN) return g_desktopHeight;
    return 0;
}

/* The lowercase of a letter of code page 932: ASCII, full-width Latin, Greek
   and Cyrillic; every other unit as it is. */
static char16_t FoldedUnit(char16_t c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) ||
        (c >= 0x0410 && c <= 0x042F))
        return (char16_t)(c + (c >= 0xFF21 ? 0x20 : c >= 0x0410 ? 0x20 : c >= 0x0391 ? 0x20 : 'a' - 'A'));
    if (c == 0x0401) return 0x0451;
    return c;
}

/* Windows compares a class or a title without case, character by
   character: the letters fold (full-width ones too), and the second byte of
   a Shift-JIS character is no letter even where its value is one. */
static bool SameNameNoCase(const std::u16string& x, const std::u16string& y)
{
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (FoldedUnit(x[i]) != FoldedUnit(y[i])) return false;
    return true;
}

/* Top-level windows only (a null or desktop parent), in enumeration order,
   from the one after childAfter. */
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR title)
{
    Lock lk(g_lock);
    if (parent && parent != kDesktop) return NULL;
    auto it = g_topLevel.begin();
    if (childAfter) {
        it = std::find(g_topLevel.begin(), g_topLevel.end(), childAfter);
        if (it == g_topLevel.end()) {
            SetLastError(1400);
            return NULL;
        }
        ++it;
    }
    for (; it != g_topLevel.end(); ++it) {
        Window* w = FindWindowRec(lk, *it);
        if (!w) continue;
        if (className && !SameNameNoCase(Cp932ToUtf16(w->className), Cp932ToUtf16(className))) continue;
        if (title && !SameNameNoCase(w->text, AnsiToUtf16(title))) continue;
        return *it;
    }
    return NULL;
}

HWND FindWindowA(LPCSTR className, LPCSTR title)
{
    return FindWindowExA(NULL, NULL, className, title);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM param)
{
    RecordCall("EnumWindows");
    std::vector<HWND> snapshot;
    {
        Lock lk(g_lock);
        snapshot = g_topLevel;
        /* A gathering of windows, for a test that times the program's. */
        if (TimelineOn()) NoteMoment(SimNowMs(), "EnumWindows pid " + std::to_string(Self(lk)->proc->pid));
    }
    for (HWND h : snapshot) {
        {
            Lock lk(g_lock);
            if (!FindWindowRec(lk, h)) continue;
        }
        if (!proc(h, param)) return FALSE;
    }
    return TRUE;
}

/* Children in creation order (handles grow with each window made). */
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param)
{
    std::vector<HWND> snapshot;
    {
        Lock lk(g_lock);
        for (auto& kv : g_windows)
            if (kv.second->parent == parent) snapshot.push_back(kv.second->hwnd);
    }
    for (HWND h : snapshot)
        if (!proc(h, param)) return FALSE;
    return TRUE;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w) return 0;
    if (processId) *processId = w->thread->proc->pid;
    return w->thread->tid;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    (void)rect;
    Lock lk(g_lock);
    RecordCall("InvalidateRect %s %d", Describe(lk, window).c_str(), erase ? 1 : 0);
    Window* w = LookUpWindow(lk, window);
    if (!w) return FALSE;
    w->needsPaint = true;
    Wake(lk, w->thread);
    return TRUE;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    const unsigned char* data;
    size_t size;
    if (!IS_INTRESOURCE(name)) return NULL;
    Lock lk(g_lock);
    if (!FindResource(lk, instance, 14 /* RT_GROUP_ICON */, (int)(uintptr_t)name, &data, &size)) return NULL;
    return (HICON)(uintptr_t)(0x30000 + (uintptr_t)name);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    (void)instance;
    (void)name;
    return (HCURSOR)(uintptr_t)0x30001;
}
