/* Wine check: the reworked system menu and the run-state controls of the
   running dialog, read from inside the process by the probe build of the tool
   (GetSystemMenu of another process's window gives NULL), and Start and Stop
   picked from the system menu.

   - The platform's own menu is read as WM_INITDIALOG arrives; after the
     start-up sequence the top level is Start, Stop, a separator carrying a
     popup of the entries that stood ahead of Close (reversed, "DummyItem",
     their old ids, separators included, submenus dropped), then Close and
     every item that followed it, unchanged.
   - Idle, during a run and idle again: WS_DISABLED on the buttons and
     MF_GRAYED (not MF_DISABLED) on the entries follow the run state, every
     other style bit stays, BS_DEFPUSHBUTTON stays on Start only.
   - Through the real menu UI (the keyboard on the opened system menu), a
     greyed entry can't be chosen and an enabled one can.

   A run needs no pet: "Path" is pointed at an empty folder for the check and
   set back afterwards, and the run then waits for pets that never come.

   Run as: check_menu.exe APP_EXE [PET_EXE] */
#include "tools/wine/driver.h"
#include "pet/pet.h"
#include "res/resource.h"
#include "tools/wine/probe/probe.h"

#define START_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x5E\x81\x5B\x83\x67" /* 高速化スタート */
#define STOP_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x67\x83\x62\x83\x76"  /* 高速化ストップ */

static const DWORD START_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
static const DWORD STOP_STYLE = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

static HWND Dialog;
static HWND ProbeWindow;
static const ProbeReport* Report;

/* ---- the pet program's registry value, pointed elsewhere for the check ---- */

static BOOL SavedPathExists;
static char SavedPath[MAX_PATH + 1];
static DWORD SavedPathType;

static void SetPetPath(const char* dir)
{
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, NULL, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, NULL, &key,
                        NULL) != ERROR_SUCCESS) {
        Fail("cannot open HKCU\\%s", PET_REGISTRY_KEY);
        return;
    }
    DWORD size = MAX_PATH;
    SavedPathExists = RegQueryValueExA(key, PET_PATH_VALUE, NULL, &SavedPathType, (BYTE*)SavedPath, &size) ==
                      ERROR_SUCCESS;
    SavedPath[size < MAX_PATH ? size : MAX_PATH] = '\0';
    RegSetValueExA(key, PET_PATH_VALUE, 0, REG_SZ, (const BYTE*)dir, (DWORD)lstrlenA(dir) + 1);
    RegCloseKey(key);
}

static void RestorePetPath(void)
{
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    if (SavedPathExists)
        RegSetValueExA(key, PET_PATH_VALUE, 0, SavedPathType, (const BYTE*)SavedPath, (DWORD)lstrlenA(SavedPath) + 1);
    else
        RegDeleteValueA(key, PET_PATH_VALUE);
    RegCloseKey(key);
}

/* ---- the probe ------------------------------------------------------------ */

static BOOL FindProbe(const PROCESS_INFORMATION* pi)
{
    for (int i = 0; i < 250 && ProbeWindow == NULL; i++) {
        HWND found = NULL;
        while ((found = FindWindowExA(NULL, found, PROBE_WINDOW_CLASS, NULL)) != NULL) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == pi->dwProcessId) ProbeWindow = found;
        }
        if (ProbeWindow == NULL) Sleep(20);
    }
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, PROBE_REPORT_NAME);
    if (mapping != NULL) Report = (const ProbeReport*)MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(ProbeReport));
    if (ProbeWindow == NULL || Report == NULL) {
        Fail("the probe's window or report is missing");
        return FALSE;
    }
    return TRUE;
}

/* Everything posted to the dialog so far has been handled, then the probe
   reads the state. */
static BOOL Refresh(void)
{
    static LONG sequence = 0;
    LONG marker = ++sequence;
    PostMessageA(Dialog, WM_NULL, PROBE_MARKER, marker);
    DWORD start = GetTickCount();
    while (Report->markerSeen != marker) {
        if (GetTickCount() - start > 10000) {
            Fail("the dialog did not take the marker %ld within 10 s", marker);
            return FALSE;
        }
        Sleep(5);
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(ProbeWindow, PROBE_MSG_REFRESH, 0, 0, SMTO_NORMAL, 10000, &answer) || answer == 0) {
        Fail("the probe did not answer");
        return FALSE;
    }
    return TRUE;
}

static const char* Hex(const char* bytes, char* out, int size)
{
    int n = 0;
    for (const unsigned char* p = (const unsigned char*)bytes; *p && n + 3 < size; p++) n += wsprintfA(out + n, "%02X", *p);
    out[n] = '\0';
    return out;
}

static void PrintMenu(const char* name, const ProbeMenu* m)
{
    Note("%s: %d items", name, m->count);
    for (int i = 0; i < m->count && i < PROBE_MAX_ITEMS; i++) {
        const ProbeItem* it = &m->items[i];
        char utf8[256];
        Note("  %d: GetMenuItemID 0x%04X wID 0x%04X type 0x%04X state 0x%04X GetMenuState 0x%04X%s \"%s\"", i,
             it->itemId, it->wID, it->fType, it->fState, it->menuState, it->hasSubmenu ? " submenu" : "",
             Utf8(it->text, utf8, sizeof(utf8)));
    }
}

/* ---- the checks ----------------------------------------------------------- */

static BOOL SameItem(const ProbeItem* a, const ProbeItem* b)
{
    return a->itemId == b->itemId && a->wID == b->wID && a->fType == b->fType && a->hasSubmenu == b->hasSubmenu &&
           lstrcmpA(a->text, b->text) == 0;
}

/* The shape of the reworked menu against the platform's own. */
static void CheckRework(void)
{
    const ProbeMenu* before = &Report->platformMenu;
    const ProbeMenu* after = &Report->systemMenu;
    const ProbeMenu* popup = &Report->popup;
    PrintMenu("platform's system menu at WM_INITDIALOG", before);
    PrintMenu("system menu after start-up", after);
    PrintMenu("popup on the separator", popup);
    if (!before->valid || !after->valid || before->count > PROBE_MAX_ITEMS || after->count > PROBE_MAX_ITEMS) {
        Fail("menus not read (platform %d, now %d)", before->valid, after->valid);
        return;
    }
    int close = 0;
    while (close < before->count && before->items[close].itemId != SC_CLOSE) close++;
    if (close == before->count) Fail("the platform's menu has no Close");
    int tail = before->count - close; /* Close and what follows it */

    if (after->count != 3 + tail) Fail("%d top-level items, expected 3 + %d", after->count, tail);
    char hex[128];
    const ProbeItem* start = &after->items[0];
    const ProbeItem* stop = &after->items[1];
    const ProbeItem* separator = &after->items[2];
    if (start->itemId != IDC_START || start->fType != MFT_STRING || lstrcmpA(start->text, START_TEXT) != 0)
        Fail("item 0: id %u type 0x%X text %s, expected Start", start->itemId, start->fType, Hex(start->text, hex, 128));
    if (stop->itemId != IDC_STOP || stop->fType != MFT_STRING || lstrcmpA(stop->text, STOP_TEXT) != 0)
        Fail("item 1: id %u type 0x%X text %s, expected Stop", stop->itemId, stop->fType, Hex(stop->text, hex, 128));
    if (!(separator->fType & MFT_SEPARATOR) || !separator->hasSubmenu || Report->popupPosition != 2)
        Fail("item 2: type 0x%X, submenu %d, popup at %d: expected a separator carrying the popup", separator->fType,
             separator->hasSubmenu, Report->popupPosition);
    for (int i = 0; i < tail && 3 + i < after->count; i++) {
        const ProbeItem* was = &before->items[close + i];
        const ProbeItem* now = &after->items[3 + i];
        if (!SameItem(was, now) || (was->fState & MFS_DEFAULT) != (now->fState & MFS_DEFAULT))
            Fail("item %d (0x%X) is not the platform's item %d (0x%X) unchanged", 3 + i, now->itemId, close + i,
                 was->itemId);
    }

    /* The popup: the entries ahead of Close without submenus, reversed. */
    int expected = 0;
    for (int i = close - 1; i >= 0; i--) {
        const ProbeItem* was = &before->items[i];
        if (was->itemId == (UINT)-1) continue;
        if (expected >= popup->count) {
            expected++;
            continue;
        }
        const ProbeItem* now = &popup->items[expected];
        if (now->wID != was->itemId || now->fType != MFT_STRING || now->fState != 0 ||
            lstrcmpA(now->text, "DummyItem") != 0 || now->hasSubmenu)
            Fail("popup item %d: wID 0x%X type 0x%X state 0x%X \"%s\", expected \"DummyItem\" 0x%X", expected, now->wID,
                 now->fType, now->fState, now->text, was->itemId);
        expected++;
    }
    if (popup->count != expected) Fail("popup has %d items, expected %d", popup->count, expected);
}

/* The four controls for the run state, seen by the probe and from outside. */
static void CheckRunState(const char* when, BOOL running)
{
    if (!Refresh()) return;
    const ProbeMenu* m = &Report->systemMenu;
    UINT startMenu = m->count > 1 ? m->items[0].menuState & (MF_GRAYED | MF_DISABLED) : 0xFFFF;
    UINT stopMenu = m->count > 1 ? m->items[1].menuState & (MF_GRAYED | MF_DISABLED) : 0xFFFF;
    DWORD startOutside = (DWORD)GetWindowLongA(GetDlgItem(Dialog, IDC_START), GWL_STYLE);
    DWORD stopOutside = (DWORD)GetWindowLongA(GetDlgItem(Dialog, IDC_STOP), GWL_STYLE);
    Note("%s: running %d, Start style 0x%08lX, Stop style 0x%08lX, menu Start 0x%X, Stop 0x%X", when, Report->running,
         Report->startStyle, Report->stopStyle, startMenu, stopMenu);

    if (Report->running != (running ? 1 : 0)) Fail("%s: IsFastForwardRunning %d", when, Report->running);
    DWORD startWanted = START_STYLE | (running ? WS_DISABLED : 0);
    DWORD stopWanted = STOP_STYLE | (running ? 0 : WS_DISABLED);
    if (Report->startStyle != startWanted) Fail("%s: Start style 0x%08lX, expected 0x%08lX", when, Report->startStyle, startWanted);
    if (Report->stopStyle != stopWanted) Fail("%s: Stop style 0x%08lX, expected 0x%08lX", when, Report->stopStyle, stopWanted);
    if (startOutside != Report->startStyle || stopOutside != Report->stopStyle)
        Fail("%s: styles read from outside 0x%08lX 0x%08lX differ", when, startOutside, stopOutside);
    if (startMenu != (running ? (UINT)MF_GRAYED : 0u)) Fail("%s: menu Start state 0x%X", when, startMenu);
    if (stopMenu != (running ? 0u : (UINT)MF_GRAYED)) Fail("%s: menu Stop state 0x%X", when, stopMenu);
    if (IsWindowEnabled(GetDlgItem(Dialog, IDC_START)) != !running) Fail("%s: IsWindowEnabled(Start) disagrees", when);
}

/* The top level keeps its ids whatever the run state. */
static void CheckIdsUnchanged(const ProbeMenu* first)
{
    const ProbeMenu* now = &Report->systemMenu;
    BOOL same = now->count == first->count;
    for (int i = 0; same && i < now->count && i < PROBE_MAX_ITEMS; i++)
        same = SameItem(&now->items[i], &first->items[i]);
    if (!same) Fail("the system menu's items changed with the run state");
}

static void PickBySysCommand(UINT id, const char* name)
{
    Note("WM_SYSCOMMAND %s (%u)", name, id);
    PostMessageA(Dialog, WM_SYSCOMMAND, id, 0);
}

/* ---- the real menu UI: the opened system menu driven by keys ------------- */

static void Key(UINT vk)
{
    PostMessageA(Dialog, WM_KEYDOWN, vk, 1);
    PostMessageA(Dialog, WM_KEYUP, vk, 0xC0000001);
}

/* The highlighted top-level item of the opened menu, -1 for none. */
static int Highlighted(void)
{
    if (!Refresh()) return -1;
    for (int i = 0; i < Report->systemMenu.count && i < PROBE_MAX_ITEMS; i++)
        if (Report->systemMenu.items[i].fState & MFS_HILITE) return i;
    return -1;
}

/* Whether the dialog's thread is in a menu's loop. */
static BOOL InMenu(void)
{
    GUITHREADINFO gui;
    ZeroMemory(&gui, sizeof(gui));
    gui.cbSize = sizeof(gui);
    GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, NULL), &gui);
    return (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

/* The menu's loop has ended on the dialog's thread. */
static BOOL WaitMenuClosed(DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    while (InMenu()) {
        if (GetTickCount() - start > timeoutMs) return FALSE;
        Sleep(5);
    }
    return TRUE;
}

/* Opens the system menu as Alt+Space does, moves the highlight to the item at
   position and presses Enter on it: a greyed item must send no command, an
   enabled one exactly one. */
static void PickThroughMenu(int position, const char* name, BOOL greyed)
{
    Refresh();
    LONG commands = Report->runCommands;
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    int at = Highlighted();
    Note("system menu opened by keyboard (in menu mode %d), item %d highlighted", InMenu(), at);
    for (int i = 0; i < 12 && at != position; i++) {
        Key(at < position ? VK_DOWN : VK_UP);
        at = Highlighted();
    }
    if (at != position) {
        Fail("could not highlight item %d (%s) of the opened menu; item %d is", position, name, at);
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        return;
    }
    Note("Enter on item %d (%s)", position, name);
    Key(VK_RETURN);
    /* The marker posted behind the keys is taken once the menu has handled
       Enter. A chosen item is posted as WM_SYSCOMMAND only then, so it may
       stand behind that marker: the count is read after a second marker,
       posted once the menu's loop has ended, which comes after anything the
       menu posted. */
    Refresh();
    if (InMenu()) {
        Note("the menu stays open after Enter; Escape closes it");
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
        Refresh();
        if (!WaitMenuClosed(10000)) Fail("the menu is still open after Escape");
    }
    Refresh();
    LONG sent = Report->runCommands - commands;
    Note("%ld run command(s) reached the dialog", sent);
    if (sent != (greyed ? 0 : 1)) Fail("Enter on %s gave %ld run commands, expected %d", name, sent, greyed ? 0 : 1);
}

int main(int argc, char** argv)
{
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args)) {
        fprintf(stderr, "usage: check_menu.exe APP_EXE [PET_EXE]\n");
        return 2;
    }
    if (!CheckCodePage()) return DriverResult("check_menu");

    /* The probe runs from the tool's fresh folder, beside no settings file. */
    char folder[MAX_PATH], probeSource[MAX_PATH], probe[MAX_PATH], noPets[MAX_PATH];
    lstrcpynA(folder, args.app, MAX_PATH);
    char* slash = strrchr(folder, '\\');
    if (slash != NULL) *slash = '\0';
    GetModuleFileNameA(NULL, probeSource, MAX_PATH);
    slash = strrchr(probeSource, '\\');
    if (slash != NULL) slash[1] = '\0';
    lstrcatA(probeSource, PROBE_EXE_NAME);
    wsprintfA(probe, "%s\\%s", folder, PROBE_EXE_NAME);
    wsprintfA(noPets, "%s\\no-pets\\", folder);
    CreateDirectoryA(noPets, NULL);
    if (!CopyFileA(probeSource, probe, FALSE)) {
        Fail("cannot copy %s (error %lu)", probeSource, GetLastError());
        return DriverResult("check_menu");
    }
    SetPetPath(noPets);

    PROCESS_INFORMATION pi;
    if (LaunchProgram(probe, &pi)) {
        Dialog = WaitForDialog(&pi, 15000);
        if (Dialog != NULL && FindProbe(&pi) && Refresh()) {
            CheckRework();
            ProbeMenu first = Report->systemMenu;
            CheckRunState("idle after start-up", FALSE);

            PickBySysCommand(IDC_START, "Start");
            CheckRunState("running", TRUE);
            CheckIdsUnchanged(&first);
            PickBySysCommand(IDC_START, "Start again");
            CheckRunState("running, Start again", TRUE);

            PickBySysCommand(IDC_STOP, "Stop");
            CheckRunState("stopped", FALSE);
            CheckIdsUnchanged(&first);

            PickThroughMenu(1, "Stop, greyed", TRUE);
            CheckRunState("after Enter on the greyed Stop", FALSE);
            PickThroughMenu(0, "Start", FALSE);
            CheckRunState("after Enter on Start", TRUE);
            PickThroughMenu(0, "Start, greyed", TRUE);
            CheckRunState("after Enter on the greyed Start", TRUE);
            PickThroughMenu(1, "Stop", FALSE);
            CheckRunState("after Enter on Stop", FALSE);
        }
        if (Dialog != NULL) CloseAndWait(Dialog, &pi, 15000);
        ReleaseProgram(&pi);
    }
    RestorePetPath();
    return DriverResult("check_menu");
}
