/* Menus: popup menus and a window's system menu. The system menu of a
   captioned window with a system menu holds the entries Windows gives it:
   Restore, Move, Size, Minimize, Maximize, a separator and Close (Wine adds an
   "About Wine" entry after Close; the host doesn't). Item texts are kept in
   UTF-16, as Windows keeps them: the A calls convert them through the ANSI
   code page, '?' for a character it lacks. */
#include <algorithm>

#include "host/internal.h"

namespace host {

namespace {

struct MenuItem {
    UINT type = MFT_STRING;
    UINT state = 0;
    UINT id = 0;
    HMENU sub = nullptr;
    std::u16string text;
    ULONG_PTR data = 0;
};
struct Menu {
    std::vector<MenuItem> items;
};
std::map<uintptr_t, std::unique_ptr<Menu>> g_menus;
uintptr_t g_nextMenu = 0x20000;

Menu* FindMenu(Lock& lk, HMENU m)
{
    RequireWorldLock(lk);
    auto it = g_menus.find((uintptr_t)m);
    return it == g_menus.end() ? nullptr : it->second.get();
}

HMENU NewMenu(Lock& lk)
{
    RequireWorldLock(lk);
    g_nextMenu += 4;
    g_menus[g_nextMenu] = std::make_unique<Menu>();
    return (HMENU)g_nextMenu;
}

/* By command: the first item with that id, looked for in submenus too. */
MenuItem* FindByCommand(Lock& lk, Menu* m, UINT id)
{
    for (MenuItem& it : m->items) {
        if (it.sub) {
            Menu* s = FindMenu(lk, it.sub);
            if (s) {
                MenuItem* r = FindByCommand(lk, s, id);
                if (r) return r;
            }
        }
        if (!it.sub && it.id == id) return &it;
    }
    return nullptr;
}

MenuItem* FindItem(Lock& lk, Menu* m, UINT item, bool byPosition)
{
    if (byPosition) return item < m->items.size() ? &m->items[item] : nullptr;
    return FindByCommand(lk, m, item);
}

/* Offsets of MENUITEMINFOA's members in the 32-bit layout: a member is read
   only when the record's cbSize reaches past it. */
enum {
    OFF_STATE = 12,
    OFF_ID = 16,
    OFF_SUBMENU = 20,
    OFF_CHECKED = 24,
    OFF_DATA = 32,
    OFF_TYPEDATA = 36,
    OFF_CCH = 40,
    OFF_BMPITEM = 44,
    SIZE_OLD = 44,
    SIZE_NEW = 48
};

} // namespace

HMENU StandardSystemMenu(Lock& lk)
{
    HMENU h = NewMenu(lk);
    Menu* m = FindMenu(lk, h);
    auto add = [m](UINT id, const char16_t* text, UINT state) {
        MenuItem it;
        it.id = id;
        it.text = text;
        it.state = state;
        m->items.push_back(it);
    };
    add(SC_RESTORE, u"&Restore", MF_GRAYED);
    add(SC_MOVE, u"&Move", 0);
    add(SC_SIZE, u"&Size", MF_GRAYED);
    add(SC_MINIMIZE, u"Mi&nimize", 0);
    add(SC_MAXIMIZE, u"Ma&ximize", MF_GRAYED);
    MenuItem sep;
    sep.type = MFT_SEPARATOR;
    m->items.push_back(sep);
    add(SC_CLOSE, u"&Close\tAlt+F4", 0x1000 /* MFS_DEFAULT */);
    return h;
}

void FreeMenu(Lock& lk, HMENU h)
{
    Menu* m = FindMenu(lk, h);
    if (!m) return;
    std::vector<HMENU> subs;
    for (MenuItem& it : m->items)
        if (it.sub) subs.push_back(it.sub);
    g_menus.erase((uintptr_t)h);
    for (HMENU s : subs) FreeMenu(lk, s);
}

bool MenuCommandEnabled(HMENU h, UINT id, bool* found)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, h);
    MenuItem* it = m ? FindByCommand(lk, m, id) : nullptr;
    *found = it != nullptr && !(it->type & MFT_SEPARATOR);
    return it && !(it->state & (MF_GRAYED | MF_DISABLED));
}

void ResetMenus(Lock& lk)
{
    RequireWorldLock(lk);
    g_menus.clear();
}

/* As Windows runs it inside DefWindowProc: the thread stays in the menu's
   loop, which handles sends and dispatches every other message meanwhile
   (a WM_CLOSE posted to the window among them), until two Escapes close the
   menu, the window gets WM_CANCELMODE, or a WM_QUIT comes, which it leaves
   for the thread's own loop. Ending the dialog meanwhile does not
   end the loop; the dialog's own loop sees its end only after. The host
   draws no menu and picks no entry here (PickSystemMenu does that). */
void TrackSystemMenu(HWND window)
{
    {
        Lock lk(g_lock);
        ThreadRec* self = Self(lk);
        if (self->menuOwner) return; /* one menu at a time */
        self->menuOwner = window;
        self->menuEnded = false;
    }
    SendInternal(window, WM_ENTERMENULOOP, FALSE, 0);
    /* The popup opens before the loop takes a key, its owner told first. */
    HMENU menu = GetSystemMenu(window, FALSE);
    SendInternal(window, WM_INITMENU, (WPARAM)menu, 0);
    SendInternal(window, WM_INITMENUPOPUP, (WPARAM)menu, MAKELONG(0, TRUE));
    bool popupClosed = false;
    for (;;) {
        MSG msg;
        {
            Lock lk(g_lock);
            ThreadRec* self = Self(lk);
            if (self->menuEnded) break;
            NextMessage(lk, self, &msg, true, true);
            if (msg.message == WM_QUIT) {
                LeaveQuit(lk, self, msg);
                break;
            }
        }
        /* The first Escape closes the popup and leaves the menu bar in
           keyboard mode, as Windows and Wine do; the second ends it. */
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            if (popupClosed) break;
            popupClosed = true;
            continue;
        }
        DispatchMessageA(&msg);
    }
    {
        Lock lk(g_lock);
        ThreadRec* self = Self(lk);
        self->menuOwner = nullptr;
        self->menuEnded = false;
    }
    SendInternal(window, WM_EXITMENULOOP, FALSE, 0);
}

} // namespace host

using namespace host;

HMENU GetSystemMenu(HWND window, BOOL revert)
{
    Lock lk(g_lock);
    Window* w = LookUpWindow(lk, window);
    if (!w || w->parent || !(w->style & WS_SYSMENU)) return NULL;
    if (revert) {
        if (w->sysMenu) FreeMenu(lk, w->sysMenu);
        w->sysMenu = nullptr;
        return NULL;
    }
    if (!w->sysMenu) w->sysMenu = StandardSystemMenu(lk);
    return w->sysMenu;
}

HMENU CreatePopupMenu(void)
{
    Lock lk(g_lock);
    return NewMenu(lk);
}

UINT GetMenuItemID(HMENU menu, int position)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return (UINT)-1;
    const MenuItem& it = m->items[(size_t)position];
    return it.sub ? (UINT)-1 : it.id;
}

int GetMenuItemCount(HMENU menu)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    return m ? (int)m->items.size() : -1;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    if (!m || position < 0 || (size_t)position >= m->items.size()) return NULL;
    return m->items[(size_t)position].sub;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    MenuItem* it = m ? FindItem(lk, m, item, (flags & MF_BYPOSITION) != 0) : nullptr;
    if (!it) return (UINT)-1;
    UINT state = (it->state & 0x10FF) | (it->type & MFT_SEPARATOR);
    if (it->sub) {
        /* The low byte's flags, and the submenu's count in the high byte. */
        Menu* s = FindMenu(lk, it->sub);
        state = (state & 0xFF) | MF_POPUP | ((s ? (UINT)s->items.size() : 0) << 8);
    }
    return state;
}

/* By position only: deleting by command is not offered (FALSE). */
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    Lock lk(g_lock);
    RecordCall("DeleteMenu %u %s", position, (flags & MF_BYPOSITION) ? "bypos" : "bycmd");
    Menu* m = FindMenu(lk, menu);
    if (!m || !(flags & MF_BYPOSITION) || position >= m->items.size()) return FALSE;
    size_t index = position;
    HMENU sub = m->items[index].sub;
    m->items.erase(m->items.begin() + (long)index);
    /* Deleting an item destroys the submenu it opens. */
    if (sub) FreeMenu(lk, sub);
    return TRUE;
}

/* The members of a MENUITEMINFOA or MENUITEMINFOW record up to its text,
   which is read in the record's own form. */
static BOOL InsertItem(HMENU menu, UINT item, BOOL byPosition, const MENUITEMINFOA* info, bool wide)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    if (!m || !info || (info->cbSize != SIZE_OLD && info->cbSize != SIZE_NEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UINT size = info->cbSize;
    MenuItem it;
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
    if ((mask & MIIM_STATE) && size > OFF_STATE) it.state = info->fState;
    if ((mask & MIIM_ID) && size > OFF_ID) it.id = info->wID;
    if ((mask & MIIM_SUBMENU) && size > OFF_SUBMENU) it.sub = info->hSubMenu;
    if ((mask & MIIM_DATA) && size > OFF_DATA) it.data = info->dwItemData;
    bool stringType = !(it.type & (MFT_SEPARATOR | 0x4 /* MFT_BITMAP */ | 0x100 /* MFT_OWNERDRAW */));
    std::string recorded;
    if (((mask & MIIM_TYPE) && stringType) || (mask & MIIM_STRING)) {
        if (size > OFF_TYPEDATA && info->dwTypeData) {
            if (wide) {
                it.text = WideText((LPCWSTR)(const void*)info->dwTypeData);
                recorded = HexOfCp932(it.text);
            } else {
                it.text = AnsiToUtf16(info->dwTypeData);
                recorded = HexText(info->dwTypeData);
            }
        }
    }
    (void)OFF_CHECKED;
    (void)OFF_CCH;
    (void)OFF_BMPITEM;
    if (it.sub && !FindMenu(lk, it.sub)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    size_t index = m->items.size();
    if (byPosition) {
        index = std::min<size_t>(item, m->items.size());
    } else {
        for (size_t i = 0; i < m->items.size(); i++)
            if (!m->items[i].sub && m->items[i].id == item) index = i;
    }
    RecordCall("InsertMenuItem%c %u size=%u type=0x%X id=%u sub=%d text=%s", wide ? 'W' : 'A', (unsigned)index, size,
               it.type, it.id, it.sub ? 1 : 0, recorded.c_str());
    m->items.insert(m->items.begin() + (long)index, it);
    return TRUE;
}

/* The two records have one layout; only the text's form differs. */
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info)
{
    return InsertItem(menu, item, byPosition, info, false);
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    return InsertItem(menu, item, byPosition, (const MENUITEMINFOA*)(const void*)info, true);
}

/* The text goes to the caller's buffer in the record's own form, cut to cch
   with its terminator, and cch becomes the text's whole length: bytes in
   the ANSI code page, or UTF-16 units. */
static BOOL GetItemInfo(HMENU menu, UINT item, BOOL byPosition, MENUITEMINFOA* info, bool wide)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    MenuItem* it = m ? FindItem(lk, m, item, byPosition != 0) : nullptr;
    if (!it || !info) return FALSE;
    UINT mask = info->fMask;
    if (mask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it->type;
    if (mask & MIIM_STATE) info->fState = it->state;
    if (mask & MIIM_ID) info->wID = it->id;
    if (mask & MIIM_SUBMENU) info->hSubMenu = it->sub;
    if (mask & MIIM_DATA) info->dwItemData = it->data;
    if (mask & (MIIM_TYPE | MIIM_STRING)) {
        bool exact;
        if (wide) {
            if (info->dwTypeData && info->cch > 0) CopyWideText(it->text, (LPWSTR)(void*)info->dwTypeData, info->cch);
            info->cch = (UINT)it->text.size();
        } else {
            if (info->dwTypeData && info->cch > 0) CopyAnsiText(it->text, info->dwTypeData, info->cch);
            info->cch = (UINT)Utf16ToAnsi(it->text, &exact).size();
        }
    }
    return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info)
{
    return GetItemInfo(menu, item, byPosition, info, false);
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    return GetItemInfo(menu, item, byPosition, (MENUITEMINFOA*)(void*)info, true);
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    Lock lk(g_lock);
    Menu* m = FindMenu(lk, menu);
    if (!m) return FALSE;
    MenuItem it;
    it.type = flags & MF_SEPARATOR;
    it.state = flags & (MF_GRAYED | MF_DISABLED);
    if (flags & MF_POPUP) it.sub = (HMENU)id;
    else it.id = (UINT)id;
    if (text && !(flags & MF_SEPARATOR)) it.text = AnsiToUtf16(text);
    m->items.push_back(it);
    return TRUE;
}

BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags)
{
    Lock lk(g_lock);
    RecordCall("EnableMenuItem %u 0x%X", id, flags);
    Menu* m = FindMenu(lk, menu);
    MenuItem* it = m ? FindItem(lk, m, id, (flags & MF_BYPOSITION) != 0) : nullptr;
    if (!it) return (BOOL)-1;
    UINT old = it->state & (MF_GRAYED | MF_DISABLED);
    it->state = (it->state & ~(UINT)(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return (BOOL)old;
}

BOOL DrawMenuBar(HWND window)
{
    Lock lk(g_lock);
    RecordCall("DrawMenuBar %s", Describe(lk, window).c_str());
    return LookUpWindow(lk, window) != nullptr;
}

BOOL GetGUIThreadInfo(DWORD threadId, GUITHREADINFO* info)
{
    if (!info || info->cbSize != sizeof(GUITHREADINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Lock lk(g_lock);
    Self(lk);
    for (auto& t : g_threads) {
        if (t->tid != threadId || t->ended) continue;
        std::memset(info, 0, sizeof *info);
        info->cbSize = sizeof *info;
        if (t->menuOwner) info->flags = GUI_INMENUMODE | GUI_SYSTEMMENUMODE;
        if (t->moveSizeOwner) info->flags |= GUI_INMOVESIZE;
        info->hwndMenuOwner = t->menuOwner;
        info->hwndMoveSize = t->moveSizeOwner;
        return TRUE;
    }
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}
