/* Wine check: the reworked system menu of the running dialog, read from
   inside the process by the probe build of the tool (GetSystemMenu of another
   process's window gives NULL).

   - The platform's own menu is read as WM_INITDIALOG arrives; after the
     start-up sequence the top level is Start, Stop, a separator carrying a
     popup of the entries that stood ahead of Close (reversed, "DummyItem",
     their old ids, separators included, submenus dropped), then Close and
     every item that followed it, unchanged.
   - Idle, during a run and idle again, the top level keeps its items, and
     the run state the probe reads inside (IsFastForwardRunning) is the one
     the buttons show outside.

   How the buttons and entries follow the run state, and that a greyed entry
   can't be chosen through the real menu, is the RunControls scenario
   (tests/scenarios/controls.cpp).

   A run needs no pet: "Path" is pointed at an empty folder for the check and
   set back afterwards, and the run then waits for pets that never come.

   Run as: check_menu.exe APP_EXE [PET_EXE] */
#include "tools/wine/driver.h"
#include "pet/pet.h"
#include "res/resource.h"
#include "tools/wine/probe/probe.h"

#define START_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x5E\x81\x5B\x83\x67" /* 高速化スタート */
#define STOP_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x67\x83\x62\x83\x76"  /* 高速化ストップ */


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

/* The run state inside (the probe) is the one the buttons show outside. */
static void CheckRunState(const char* when, BOOL running)
{
    if (!Refresh()) return;
    DWORD startOutside = (DWORD)GetWindowLongA(GetDlgItem(Dialog, IDC_START), GWL_STYLE);
    DWORD stopOutside = (DWORD)GetWindowLongA(GetDlgItem(Dialog, IDC_STOP), GWL_STYLE);
    Note("%s: running %d, Start style 0x%08lX, Stop style 0x%08lX", when, Report->running, Report->startStyle,
         Report->stopStyle);
    if (Report->running != (running ? 1 : 0)) Fail("%s: IsFastForwardRunning %d", when, Report->running);
    if (startOutside != Report->startStyle || stopOutside != Report->stopStyle)
        Fail("%s: styles read from outside 0x%08lX 0x%08lX differ", when, startOutside, stopOutside);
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

        }
        if (Dialog != NULL) CloseAndWait(Dialog, &pi, 15000);
        ReleaseProgram(&pi);
    }
    RestorePetPath();
    return DriverResult("check_menu");
}
