/* Wine check: the layout button and the dialog's placement, with stand-in
   pets running.

   - Five pets started here; the tool opens centred on the desktop (no
     settings file in its fresh folder).
   - The first press arranges the pets in columns from the dialog's top-right
     corner downwards (LAYOUT_ROW_PITCH apart, a new column LAYOUT_COLUMN_PITCH
     further right once a row would reach past the screen's bottom), every pet
     with the first one's size; the second press stacks them all on that
     corner. The caption's bytes name the next press each time.
   - With the dialog moved near the screen's bottom, the next arrange starts
     its row at screen height - LAYOUT_ROW_PITCH: one pet per column.
   - Closing stores the dialog's last rectangle in the settings file; the
     next start opens there; with the file deleted, it opens centred again.

   Run as: check_layout.exe APP_EXE PET_EXE */
#include "tools/wine/driver.h"
#include "pet/layout.h"
#include "pet/pet.h"
#include "res/resource.h"
#include "settings/settings_file.h"

#define PET_COUNT 5
#define CAPTION_ARRANGE "\x83\x89\x83\x93\x83\x60\x83\x83\x81\x5B\x90\xAE\x97\xF1" /* ランチャー整列 */
#define CAPTION_STACK "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9"      /* ﾗﾝﾁｬｰを重ねる */
#define SETTINGS_SECTION "Pellimora"

static PROCESS_INFORMATION Pets[PET_COUNT];
static HWND PetWindows[PET_COUNT]; /* in enumeration order, as the tool lists them */
static int PetWindowCount;

static BOOL CALLBACK ListPet(HWND window, LPARAM unused)
{
    (void)unused;
    char className[64], title[64];
    GetClassNameA(window, className, sizeof(className));
    GetWindowTextA(window, title, sizeof(title));
    if (lstrcmpA(className, PET_CLASS_NAME) == 0 && lstrcmpA(title, PET_WINDOW_TITLE) == 0 &&
        PetWindowCount < PET_COUNT)
        PetWindows[PetWindowCount++] = window;
    return TRUE;
}

static int ListPets(void)
{
    PetWindowCount = 0;
    EnumWindows(ListPet, 0);
    return PetWindowCount;
}

static BOOL StartPets(const char* pet)
{
    for (int i = 0; i < PET_COUNT; i++)
        if (!LaunchProgram(pet, &Pets[i])) return FALSE;
    for (int i = 0; i < 500 && ListPets() < PET_COUNT; i++) Sleep(20);
    if (PetWindowCount < PET_COUNT) {
        Fail("%d pet windows after 10 s, expected %d", PetWindowCount, PET_COUNT);
        return FALSE;
    }
    return TRUE;
}

static void EndPets(void)
{
    for (int i = 0; i < PET_COUNT; i++) ReleaseProgram(&Pets[i]);
}

static RECT WindowRect(HWND window)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return r;
}

static void CheckCaption(HWND dialog, const char* expected, const char* when)
{
    char text[64], utf8[128], wanted[128];
    GetWindowTextA(GetDlgItem(dialog, IDC_LAYOUT), text, sizeof(text));
    Note("%s: caption \"%s\"", when, Utf8(text, utf8, sizeof(utf8)));
    if (lstrcmpA(text, expected) != 0) Fail("%s: caption \"%s\", expected \"%s\"", when, utf8, Utf8(expected, wanted, 128));
}

static void PressLayout(HWND dialog)
{
    DWORD_PTR answer;
    /* BM_CLICK sends the dialog its WM_COMMAND before it returns. */
    if (!SendMessageTimeoutA(GetDlgItem(dialog, IDC_LAYOUT), BM_CLICK, 0, 0, SMTO_NORMAL, 10000, &answer))
        Fail("BM_CLICK on the layout button was not answered");
}

/* Waits until every listed pet has the expected top-left corner and size
   (moves of another process's windows may land a moment later). */
static void CheckPets(const POINT* corners, int width, int height, const char* when)
{
    BOOL placed = FALSE;
    for (int attempt = 0; attempt < 100 && !placed; attempt++) {
        placed = TRUE;
        for (int i = 0; i < PET_COUNT; i++) {
            RECT r = WindowRect(PetWindows[i]);
            placed = placed && r.left == corners[i].x && r.top == corners[i].y && r.right - r.left == width &&
                     r.bottom - r.top == height;
        }
        if (!placed) Sleep(20);
    }
    for (int i = 0; i < PET_COUNT; i++) {
        RECT r = WindowRect(PetWindows[i]);
        Note("%s: pet %d at %ld,%ld size %ldx%ld (expected %ld,%ld)", when, i, r.left, r.top, r.right - r.left,
             r.bottom - r.top, corners[i].x, corners[i].y);
        if (r.left != corners[i].x || r.top != corners[i].y || r.right - r.left != width || r.bottom - r.top != height)
            Fail("%s: pet %d at %ld,%ld %ldx%ld, expected %ld,%ld %dx%d", when, i, r.left, r.top, r.right - r.left,
                 r.bottom - r.top, corners[i].x, corners[i].y, width, height);
    }
}

/* Columns from the dialog's top-right corner, filled downwards. */
static void ExpectedColumns(RECT dialog, int screenHeight, POINT* corners)
{
    int top = dialog.top;
    if (screenHeight < top + LAYOUT_ROW_PITCH) top = screenHeight - LAYOUT_ROW_PITCH;
    int x = dialog.right, y = top;
    for (int i = 0; i < PET_COUNT; i++) {
        if (y + LAYOUT_ROW_PITCH > screenHeight) {
            x += LAYOUT_COLUMN_PITCH;
            y = top;
        }
        corners[i].x = x;
        corners[i].y = y;
        y += LAYOUT_ROW_PITCH;
    }
}

static void Arrange(HWND dialog, const char* when)
{
    int width, height;
    RECT first = WindowRect(PetWindows[0]);
    width = first.right - first.left;
    height = first.bottom - first.top;
    RECT d = WindowRect(dialog);
    int screenHeight = GetSystemMetrics(SM_CYSCREEN);
    Note("%s: dialog at %ld,%ld-%ld,%ld, screen height %d", when, d.left, d.top, d.right, d.bottom, screenHeight);
    POINT corners[PET_COUNT];
    ExpectedColumns(d, screenHeight, corners);
    PressLayout(dialog);
    CheckPets(corners, width, height, when);
}

static void Stack(HWND dialog, const char* when)
{
    RECT first = WindowRect(PetWindows[0]);
    RECT d = WindowRect(dialog);
    POINT corners[PET_COUNT];
    for (int i = 0; i < PET_COUNT; i++) {
        corners[i].x = d.right;
        corners[i].y = d.top;
    }
    PressLayout(dialog);
    CheckPets(corners, first.right - first.left, first.bottom - first.top, when);
}

/* Where the placement rules put a dialog of this size for a stored corner;
   (-1, -1) means none stored: centred. */
static POINT ExpectedPlace(int x, int y, RECT dialog)
{
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    int w = dialog.right - dialog.left, h = dialog.bottom - dialog.top;
    POINT p;
    if (x == -1 && y == -1) {
        p.x = (desktop.right - w) / 2;
        p.y = (desktop.bottom - h) / 2;
        return p;
    }
    p.x = x < 0 ? 0 : (x + w > desktop.right ? desktop.right - w : x);
    p.y = y < 0 ? 0 : (y + h > desktop.bottom ? desktop.bottom - h : y);
    return p;
}

static HWND OpenTool(const char* app, PROCESS_INFORMATION* pi, int storedX, int storedY, const char* when)
{
    if (!LaunchProgram(app, pi)) return NULL;
    HWND dialog = WaitForDialog(pi, 15000);
    if (dialog == NULL) return NULL;
    RECT r = WindowRect(dialog);
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    POINT wanted = ExpectedPlace(storedX, storedY, r);
    Note("%s: desktop %ldx%ld, dialog at %ld,%ld size %ldx%ld, expected %ld,%ld", when, desktop.right, desktop.bottom,
         r.left, r.top, r.right - r.left, r.bottom - r.top, wanted.x, wanted.y);
    if (r.left != wanted.x || r.top != wanted.y)
        Fail("%s: dialog at %ld,%ld, expected %ld,%ld", when, r.left, r.top, wanted.x, wanted.y);
    return dialog;
}

static int StoredValue(const char* file, const char* key)
{
    int value = -12345;
    if (!GetPrivateProfileStructA(SETTINGS_SECTION, key, &value, sizeof(value), file)) return -12345;
    return value;
}

static void MoveDialog(HWND dialog, int x, int y)
{
    RECT r = WindowRect(dialog);
    MoveWindow(dialog, x, y, r.right - r.left, r.bottom - r.top, TRUE);
    r = WindowRect(dialog);
    if (r.left != x || r.top != y) Fail("the dialog could not be moved to %d,%d (it is at %ld,%ld)", x, y, r.left, r.top);
}

int main(int argc, char** argv)
{
    DriverArgs args;
    if (!ParseDriverArgs(argc, argv, &args) || args.pet == NULL) {
        fprintf(stderr, "usage: check_layout.exe APP_EXE PET_EXE\n");
        return 2;
    }
    if (!CheckCodePage()) return DriverResult("check_layout");

    char settings[MAX_PATH];
    lstrcpynA(settings, args.app, MAX_PATH);
    char* dot = strrchr(settings, '.');
    if (dot != NULL) lstrcpyA(dot, ".dat");
    DeleteFileA(settings);

    PROCESS_INFORMATION tool;
    ZeroMemory(&tool, sizeof(tool));
    if (StartPets(args.pet)) {
        HWND dialog = OpenTool(args.app, &tool, -1, -1, "first start, no settings file");
        if (dialog != NULL) {
            CheckCaption(dialog, CAPTION_ARRANGE, "at start-up");
            Arrange(dialog, "first press (arrange)");
            CheckCaption(dialog, CAPTION_STACK, "after the first press");
            Stack(dialog, "second press (stack)");
            CheckCaption(dialog, CAPTION_ARRANGE, "after the second press");

            /* Less than a row's height above the screen's bottom. */
            MoveDialog(dialog, 40, GetSystemMetrics(SM_CYSCREEN) - 100);
            Arrange(dialog, "third press (arrange, dialog low)");
            CheckCaption(dialog, CAPTION_STACK, "after the third press");

            MoveDialog(dialog, 100, 120);
            RECT last = WindowRect(dialog);
            CloseAndWait(dialog, &tool, 15000);
            ReleaseProgram(&tool);
            int x = StoredValue(settings, KEY_POSITION_X), y = StoredValue(settings, KEY_POSITION_Y);
            Note("stored position %d,%d; the dialog was last at %ld,%ld", x, y, last.left, last.top);
            if (x != last.left || y != last.top)
                Fail("stored position %d,%d, expected the last rectangle's %ld,%ld", x, y, last.left, last.top);

            dialog = OpenTool(args.app, &tool, x, y, "second start, position stored");
            if (dialog != NULL) {
                CheckCaption(dialog, CAPTION_ARRANGE, "second start");
                CloseAndWait(dialog, &tool, 15000);
            }
            ReleaseProgram(&tool);

            if (!DeleteFileA(settings)) Fail("cannot delete %s", settings);
            dialog = OpenTool(args.app, &tool, -1, -1, "third start, settings file deleted");
            if (dialog != NULL) CloseAndWait(dialog, &tool, 15000);
        }
    }
    ReleaseProgram(&tool);
    EndPets();
    if (ListPets() != 0) Fail("%d pet windows left", PetWindowCount);
    return DriverResult("check_layout");
}
