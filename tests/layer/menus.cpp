/* A window's system menu: the entries a captioned window starts with, and
   the menu's own modal loop when it is opened from the keyboard, which
   keeps the window's thread, handling sends and dispatching its messages,
   until Escape closes the menu or WM_CANCELMODE ends it. */
#include "tests/layer/layer.h"

namespace {

struct Entry {
    UINT id;
    const char* name;
};
/* What Windows gives a captioned window with a system menu, in order (0: a
   separator). */
const Entry SYSTEM_MENU[] = {
    {SC_RESTORE, "Restore"},   {SC_MOVE, "Move"}, {SC_SIZE, "Size"},   {SC_MINIMIZE, "Minimize"},
    {SC_MAXIMIZE, "Maximize"}, {0, "separator"},  {SC_CLOSE, "Close"},
};

} // namespace

DIFFERS(MenuPickIsTheLayersOwn, PLATFORM_HOST,
        "A pick from the system menu (hostctl::PickSystemMenu) is the layer's own code, which sends the entry's "
        "WM_SYSCOMMAND or refuses a greyed one; on Windows the menu's loop takes the user's keys, and Enter on a "
        "greyed entry leaves the menu open. No row can show it: the pick is a test control, not a call.");

DIFFERS(WineAddsAboutWine, PLATFORM_WINE,
        "Wine adds a separator and its own \"About Wine\" entry after Close in every system menu; Windows' "
        "system menu ends with Close.");

ROW(Menus, SystemMenuOfACaptionedWindow, BOTH)
{
    HWND h = MakeWindow("LayerRows.SystemMenu", nullptr, "system menu", WS_CAPTION | WS_SYSMENU);
    HMENU menu = GetSystemMenu(h, FALSE);
    if (!Require(menu != NULL, "a system menu")) return;
    int count = GetMenuItemCount(menu);
    TODO(WineAddsAboutWine) Check("entries", 7, count);
    for (int i = 0; i < 7 && i < count; i++) {
        UINT id = GetMenuItemID(menu, i);
        Check(std::string("entry ") + std::to_string(i) + " (" + SYSTEM_MENU[i].name + ")", SYSTEM_MENU[i].id,
              SYSTEM_MENU[i].id ? id : (GetMenuState(menu, (UINT)i, MF_BYPOSITION) & MF_SEPARATOR ? 0 : id));
    }
    Check("a window without WS_SYSMENU has none", (HMENU)NULL,
          GetSystemMenu(MakeWindow("LayerRows.NoSystemMenu", nullptr, "", WS_CAPTION), FALSE));
    DestroyWindow(h);
}

namespace {

std::atomic<int> g_entered{0}, g_exited{0}, g_dispatched{0}, g_ownLoopTook{0}, g_popups{0};

LRESULT CALLBACK MenuOwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    switch (msg) {
    case WM_ENTERMENULOOP: g_entered++; break;
    case WM_INITMENUPOPUP: g_popups++; break;
    case WM_EXITMENULOOP: g_exited++; break;
    case WM_USER + 1: g_dispatched++; return 0;
    case WM_USER + 2: return 5;
    }
    return DefWindowProcA(h, msg, w, l);
}

/* The thread's own loop, counting what it takes itself. */
void CountingPump(WindowThread*)
{
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) {
        if (m.message == WM_USER + 1) g_ownLoopTook++;
        DispatchMessageA(&m);
    }
}

bool InMenu(const WindowThread& t)
{
    GUITHREADINFO info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(t.tid, &info) && (info.flags & GUI_INMENUMODE) && info.hwndMenuOwner == t.window;
}

/* The key as the focus would take it, then a message that shows it has been handled. */
void PressEscape(const WindowThread& t)
{
    PostMessageA(t.window, WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageA(t.window, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0000001u);
    PostMessageA(t.window, WM_USER + 1, 0, 0);
}

bool OpenFromTheKeyboard(const WindowThread& t)
{
    int entered = g_entered, popups = g_popups;
    PostMessageA(t.window, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
    /* Its popup too: Wine opens it by a key it posts itself once the loop
       has begun, and an Escape taken before that one leaves the menu. */
    return Require(WaitFor([&] { return InMenu(t) && g_entered > entered && g_popups > popups; }, 10000),
                   "the system menu opens (Alt+Space), its loop starts and its popup shows");
}

} // namespace

DIFFERS(WineMenuLoopHoldsOnAQuit, PLATFORM_WINE,
        "Wine's menu loop stops taking the thread's messages while a WM_QUIT waits in the queue, and keeps the "
        "thread; Windows' modal loops end on a WM_QUIT and leave it for the thread's own loop, as Wine's dialog "
        "loop does.");

ROW(Menus, SystemMenuLoopKeepsTheThreadUntilEscapeOrCancelMode, BOTH)
{
    WindowThread t;
    t.cls = "LayerRows.MenuOwner";
    t.proc = MenuOwnerProc;
    t.style = WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
    t.body = CountingPump;
    if (!StartWindowThread(&t) || !OpenFromTheKeyboard(t)) return;

    PostMessageA(t.window, WM_USER + 1, 0, 0);
    Require(WaitFor([] { return g_dispatched == 1; }, 10000), "a posted message is dispatched meanwhile");
    Check("taken by the thread's own loop", 0, g_ownLoopTook.load());
    Check("a send is answered meanwhile", 5, (int)SendMessageA(t.window, WM_USER + 2, 0, 0));
    Sleep(300);
    Check("still in the menu's loop", true, InMenu(t));
    Check("its loop still runs", 0, g_exited.load());

    SendMessageA(t.window, WM_CANCELMODE, 0, 0);
    Require(WaitFor([&] { return !InMenu(t) && g_exited == 1; }, 10000), "WM_CANCELMODE ends the menu's loop");
    PostMessageA(t.window, WM_USER + 1, 0, 0);
    Require(WaitFor([] { return g_ownLoopTook == 1; }, 10000), "the thread's own loop takes its messages again");

    /* The first Escape closes the popup, and the menu bar stays in keyboard
       mode; the second leaves it. */
    if (OpenFromTheKeyboard(t)) {
        /* The own loop's message was dispatched too: counted from here. */
        int dispatched = g_dispatched;
        PressEscape(t);
        Require(WaitFor([dispatched] { return g_dispatched == dispatched + 1; }, 10000),
                "a message posted after the Escape is dispatched");
        Check("in the menu's loop after one Escape", true, InMenu(t));
        PressEscape(t);
        Require(WaitFor([&] { return !InMenu(t) && g_exited == 2; }, 10000), "the second Escape ends it");
    }
    /* A WM_QUIT ends the menu's loop, as it ends the dialog's, and is left
       for the thread's own loop. */
    if (OpenFromTheKeyboard(t)) {
        PostThreadMessageA(t.tid, WM_QUIT, 0, 0);
        bool ended = WaitFor([&] { return WaitForSingleObject(t.thread, 0) == WAIT_OBJECT_0; }, 3000);
        TODO(WineMenuLoopHoldsOnAQuit) Check("the thread's own loop took the quit: the thread ended", true, ended);
        if (!ended) {
            CloseHandle(t.thread); /* it ends with the row's process */
            t.thread = NULL;
        }
    }
    EndWindowThread(&t);
}

namespace {

/* A record of 44 bytes, as Windows before 2000 knew it, without hbmpItem. */
const UINT OLD_RECORD = 44;

MENUITEMINFOA Record(UINT mask)
{
    MENUITEMINFOA item;
    memset(&item, 0, sizeof item);
    item.cbSize = OLD_RECORD;
    item.fMask = mask;
    return item;
}

BOOL InsertString(HMENU menu, UINT position, UINT id, const char* text, UINT size = OLD_RECORD)
{
    MENUITEMINFOA item = Record(MIIM_ID | MIIM_TYPE);
    item.cbSize = size;
    item.fType = MFT_STRING;
    item.wID = id;
    item.dwTypeData = const_cast<char*>(text);
    item.cch = (UINT)strlen(text);
    return InsertMenuItemA(menu, position, TRUE, &item);
}

/* An item's id and text as GetMenuItemInfoA gives them by position, in a
   44-byte record: "id text", or "fails". */
std::string ItemAt(HMENU menu, UINT position)
{
    char text[64] = "";
    MENUITEMINFOA item = Record(MIIM_ID | MIIM_TYPE);
    item.dwTypeData = text;
    item.cch = sizeof text;
    if (!GetMenuItemInfoA(menu, position, TRUE, &item)) return "fails";
    return std::to_string(item.wID) + " " + std::string(text, item.cch);
}

const char START[] = "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x5E\x81\x5B\x83\x67"; /* 高速化スタート */

} // namespace

/* What the program does to a window's system menu, in 44-byte records: a
   popup made, items inserted by position with their ids and Shift-JIS
   texts, a separator that opens the popup, an item greyed and enabled by
   command (each call giving the state before), an entry deleted with the
   popup it opens, and the menu bar redrawn. */
ROW(Menus, EditedBy44ByteRecords, BOTH)
{
    HWND window = MakeWindow("LayerRows.Edited", nullptr, "edited", WS_CAPTION | WS_SYSMENU);
    HMENU system = GetSystemMenu(window, FALSE);
    HMENU popup = CreatePopupMenu();
    if (!Require(system != NULL && popup != NULL, "a system menu and a popup")) return;
    Check("a new popup is empty", 0, GetMenuItemCount(popup));
    Check("an item inserted", TRUE, InsertString(popup, 0, 1005, START));
    Check("another, at its top", TRUE, InsertString(popup, 0, 1004, "Stop"));
    Check("past the end: at the end", TRUE, InsertString(popup, 9, 1006, "Last"));
    SetLastError(0);
    Check("a record of 40 bytes", FALSE, InsertString(popup, 0, 1007, "No", 40));
    Check("its error", (DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    Check("items", 3, GetMenuItemCount(popup));
    Check("the first, read back", "1004 Stop", ItemAt(popup, 0));
    Check("the second, its Shift-JIS text as it was given", "1005 " + std::string(START), ItemAt(popup, 1));
    Check("the third", "1006 Last", ItemAt(popup, 2));
    Check("past the last", "fails", ItemAt(popup, 3));

    int before = GetMenuItemCount(system);
    MENUITEMINFOA separator = Record(MIIM_SUBMENU | MIIM_TYPE);
    separator.fType = MFT_SEPARATOR;
    separator.hSubMenu = popup;
    Check("a separator that opens the popup, at the system menu's top", TRUE,
          InsertMenuItemA(system, 0, TRUE, &separator));
    Check("InsertString into the system menu", TRUE, InsertString(system, 1, 1005, START));
    Check("the system menu's items", before + 2, GetMenuItemCount(system));
    Check("the separator opens the popup", popup, GetSubMenu(system, 0));
    Check("an entry that opens a popup has no id", (UINT)-1, GetMenuItemID(system, 0));
    /* The flags of the low byte alone, and the count in the high one. */
    Check("its state: a popup of 3 items", Hex(MF_POPUP | (3 << 8)), Hex(GetMenuState(system, 0, MF_BYPOSITION)));

    /* By command the first item of that id is found, the popup's before the system menu's own. */
    Check("EnableMenuItem greys, giving the state before", (UINT)MF_ENABLED,
          (UINT)EnableMenuItem(system, 1005, MF_BYCOMMAND | MF_GRAYED));
    Check("the popup's item greyed", Hex(MF_GRAYED), Hex(GetMenuState(popup, 1005, MF_BYCOMMAND)));
    Check("again, giving the state before", (UINT)MF_GRAYED,
          (UINT)EnableMenuItem(system, 1005, MF_BYCOMMAND | MF_ENABLED));
    Check("enabled", Hex(MF_ENABLED), Hex(GetMenuState(popup, 1005, MF_BYCOMMAND)));
    Check("the system menu's own item, by position", Hex(MF_ENABLED), Hex(GetMenuState(system, 1, MF_BYPOSITION)));
    Check("EnableMenuItem of no such command", (UINT)-1, (UINT)EnableMenuItem(system, 4321, MF_BYCOMMAND | MF_GRAYED));

    Check("DeleteMenu of the separator, by position", TRUE, DeleteMenu(system, 0, MF_BYPOSITION));
    Check("the system menu's items after", before + 1, GetMenuItemCount(system));
    Check("the popup it opened is destroyed with it", -1, GetMenuItemCount(popup));
    SetLastError(0);
    Check("DeleteMenu past the last position", FALSE, DeleteMenu(system, 99, MF_BYPOSITION));
    Check("DrawMenuBar of the window", TRUE, DrawMenuBar(window));
    DestroyWindow(window);
    SetLastError(0);
    Check("DrawMenuBar of a window that has gone", FALSE, DrawMenuBar(window));
    Check("its error", (DWORD)ERROR_INVALID_WINDOW_HANDLE, GetLastError());
}
