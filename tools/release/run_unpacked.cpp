/* The release check's Wine half: runs the exe as a user gets it from the zip
   and reads its version back.

     run_unpacked.exe APP_EXE PET_EXE VERSION

   APP_EXE is the exe unpacked into a folder of its own (a Japanese name, no
   settings file yet), PET_EXE the stand-in pet, VERSION the source's
   "major.minor.patch". It registers the stand-in as the pet program, starts
   the tool, presses Start, sees the pets painted, presses Stop, closes the
   dialog, and finds the settings file beside the exe; then it reads the
   exe's version resource. Prints what it saw, "FAIL: ..." for each mismatch,
   and returns 1 if any.

   Everything it relies on is written here literally, not taken from the
   product's headers: the caption, the control ids, the pet's class, title
   and commands, the settings file's section and key. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* "Kelo!!ペットランチャー 早送り機" in code page 932. */
static const char kCaption[] =
    "Kelo!!\x83\x79\x83\x62\x83\x67\x83\x89\x83\x93\x83\x60\x83\x83\x81\x5B \x91\x81\x91\x97\x82\xE8\x8B\x40";
static const int kStartId = 1005;
static const int kStopId = 1004;
/* The stand-in pet: its window, the count of paints sent from outside that it
   answers to WM_APP + 1, its exit command, and the key of its test options. */
static const char kPetClass[] = "clasdesktop";
static const char kPetTitle[] = "kelopet";
static const UINT kPetPaintCount = WM_APP + 1;
static const WPARAM kPetExit = 105;
static const char kStandInOptions[] = "Software\\KeloStandIn";
/* The settings file: one section, and the launch count's key "起動個数",
   whose default is 5. */
static const char kSection[] = "Pellimora";
static const char kLaunchCountKey[] = "\x8B\x4E\x93\xAE\x8C\xC2\x90\x94";
static const int kDefaultLaunchCount = 5;

static int Failures;

static void Fail(const char* what)
{
    printf("FAIL: %s\n", what);
    Failures++;
}

/* Polls cond every 50 ms for at most ms; true once it holds. */
template <typename Cond> static bool WaitFor(Cond cond, DWORD ms)
{
    for (DWORD t0 = GetTickCount();; Sleep(50)) {
        if (cond()) return true;
        if (GetTickCount() - t0 > ms) return false;
    }
}

struct Tool {
    PROCESS_INFORMATION process;
    HWND dialog;
};

struct FindDialog {
    DWORD processId;
    HWND found;
};

static BOOL CALLBACK FindDialogProc(HWND window, LPARAM param)
{
    FindDialog* find = (FindDialog*)param;
    char text[64] = "";
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == find->processId && GetWindowTextA(window, text, sizeof text) && strcmp(text, kCaption) == 0) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

static HWND DialogOf(DWORD processId)
{
    FindDialog find = {processId, NULL};
    EnumWindows(FindDialogProc, (LPARAM)&find);
    return find.found && IsWindowVisible(find.found) ? find.found : NULL;
}

static bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

struct PetPaints {
    int pets;
    long paints; /* the least of the pets' counts */
};

static BOOL CALLBACK CountPaintsProc(HWND window, LPARAM param)
{
    PetPaints* counts = (PetPaints*)param;
    char name[64] = "";
    if (!GetClassNameA(window, name, sizeof name) || strcmp(name, kPetClass) != 0) return TRUE;
    if (!GetWindowTextA(window, name, sizeof name) || strcmp(name, kPetTitle) != 0) return TRUE;
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(window, kPetPaintCount, 0, 0, SMTO_NORMAL, 2000, &answer);
    if (counts->pets == 0 || (long)answer < counts->paints) counts->paints = (long)answer;
    counts->pets++;
    return TRUE;
}

static PetPaints CountPaints()
{
    PetPaints counts = {0, 0};
    EnumWindows(CountPaintsProc, (LPARAM)&counts);
    return counts;
}

static BOOL CALLBACK EndPetProc(HWND window, LPARAM)
{
    char name[64] = "";
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, kPetClass) == 0)
        PostMessageA(window, WM_COMMAND, kPetExit, 0);
    return TRUE;
}

/* The stand-in as the pet program: its folder, with the trailing backslash,
   as "Path"; none of its test options left from another check. */
static bool RegisterPet(const char* petExe)
{
    char dir[MAX_PATH];
    lstrcpynA(dir, petExe, sizeof dir);
    char* slash = strrchr(dir, '\\');
    if (!slash) return false;
    slash[1] = '\0';
    RegDeleteKeyA(HKEY_CURRENT_USER, kStandInOptions);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Quorel\\KELO", 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return false;
    LONG set = RegSetValueExA(key, "Path", 0, REG_SZ, (const BYTE*)dir, (DWORD)strlen(dir) + 1);
    RegCloseKey(key);
    return set == ERROR_SUCCESS;
}

/* Start, a run that paints the pets, Stop, close, and the settings file. */
static void RunTheTool(const char* appExe)
{
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    Tool tool;
    memset(&tool, 0, sizeof tool);
    if (!CreateProcessA(appExe, NULL, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &tool.process)) {
        Fail("the unpacked exe does not start");
        return;
    }
    DWORD pid = tool.process.dwProcessId;
    if (!WaitFor([&] { return (tool.dialog = DialogOf(pid)) != NULL; }, 10000)) {
        Fail("no dialog with the tool's caption within 10 s");
        TerminateProcess(tool.process.hProcess, 1);
        return;
    }
    printf("dialog shown\n");
    HWND dialog = tool.dialog;
    if (!Enabled(dialog, kStartId) || Enabled(dialog, kStopId)) Fail("idle controls: Start enabled, Stop greyed");

    PostMessageA(GetDlgItem(dialog, kStartId), BM_CLICK, 0, 0);
    /* The default launch count of pets, each painted by the run. */
    PetPaints counts = {0, 0};
    bool painted = WaitFor(
        [&] {
            counts = CountPaints();
            return counts.pets >= kDefaultLaunchCount && counts.paints >= 10;
        },
        20000);
    printf("pets: %d, fewest paints: %ld\n", counts.pets, counts.paints);
    if (!painted) Fail("Start did not give 5 pets painted 10 times each within 20 s");
    if (Enabled(dialog, kStartId) || !Enabled(dialog, kStopId)) Fail("running controls: Start greyed, Stop enabled");

    PostMessageA(GetDlgItem(dialog, kStopId), BM_CLICK, 0, 0);
    if (!WaitFor([&] { return Enabled(dialog, kStartId) && !Enabled(dialog, kStopId); }, 10000))
        Fail("Stop did not bring the idle controls back within 10 s");
    else printf("stopped\n");

    PostMessageA(dialog, WM_CLOSE, 0, 0);
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(tool.process.hProcess, 10000) != WAIT_OBJECT_0) {
        Fail("the tool did not end within 10 s of WM_CLOSE");
        TerminateProcess(tool.process.hProcess, 1);
    } else if (GetExitCodeProcess(tool.process.hProcess, &code), code != 0) {
        Fail("the tool's exit code is not 0");
    } else {
        printf("closed, exit code 0\n");
    }
    CloseHandle(tool.process.hThread);
    CloseHandle(tool.process.hProcess);
    EnumWindows(EndPetProc, 0);

    /* name.exe keeps name.dat, beside it. */
    char dat[MAX_PATH];
    lstrcpynA(dat, appExe, sizeof dat);
    char* dot = strrchr(dat, '.');
    if (!dot) return;
    strcpy(dot, ".dat");
    int count = -1;
    if (GetFileAttributesA(dat) == INVALID_FILE_ATTRIBUTES) Fail("no settings file beside the exe");
    else if (!GetPrivateProfileStructA(kSection, kLaunchCountKey, &count, sizeof count, dat) ||
             count != kDefaultLaunchCount)
        Fail("the settings file beside the exe does not hold the launch count 5");
    else printf("settings file beside the exe, launch count %d\n", count);
}

static void CheckString(const void* info, const char* name, const char* expected)
{
    char query[128];
    wsprintfA(query, "\\StringFileInfo\\041103a4\\%s", name);
    char* value = NULL;
    UINT length = 0;
    char what[256];
    if (!VerQueryValueA(info, query, (void**)&value, &length) || !value) {
        wsprintfA(what, "no %s in the version resource", name);
        Fail(what);
    } else if (expected ? strcmp(value, expected) != 0 : value[0] == '\0') {
        wsprintfA(what, "%s: expected \"%s\", got \"%s\"", name, expected ? expected : "(any)", value);
        Fail(what);
    }
}

/* The numbers and the texts of the version resource against VERSION. */
static void CheckVersion(const char* appExe, const char* version)
{
    int major = -1, minor = -1, patch = -1;
    if (sscanf(version, "%d.%d.%d", &major, &minor, &patch) != 3) {
        Fail("VERSION is not major.minor.patch");
        return;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(appExe, &ignored);
    static char info[16384];
    if (size == 0 || size > sizeof info || !GetFileVersionInfoA(appExe, 0, size, info)) {
        Fail("the exe has no version resource");
        return;
    }
    VS_FIXEDFILEINFO* fixed = NULL;
    UINT length = 0;
    DWORD ms = (DWORD)major << 16 | (DWORD)minor, ls = (DWORD)patch << 16;
    if (!VerQueryValueA(info, "\\", (void**)&fixed, &length) || !fixed || fixed->dwSignature != 0xFEEF04BD)
        Fail("the version resource has no fixed part");
    else if (fixed->dwFileVersionMS != ms || fixed->dwFileVersionLS != ls || fixed->dwProductVersionMS != ms ||
             fixed->dwProductVersionLS != ls)
        Fail("file or product version differs from the source's");
    else printf("version %d.%d.%d.%d\n", (int)(ms >> 16), (int)(ms & 0xFFFF), (int)(ls >> 16), (int)(ls & 0xFFFF));

    WORD* translation = NULL;
    if (!VerQueryValueA(info, "\\VarFileInfo\\Translation", (void**)&translation, &length) || length < 4 ||
        translation[0] != 0x0411 || translation[1] != 932)
        Fail("the translation is not language 1041, code page 932");

    CheckString(info, "FileVersion", version);
    CheckString(info, "ProductVersion", version);
    CheckString(info, "ProductName", kCaption);
    CheckString(info, "OriginalFilename", "KeloFastForward.exe");
    CheckString(info, "FileDescription", NULL);
}

int main(int argc, char** argv)
{
    if (argc != 4) {
        printf("usage: run_unpacked.exe APP_EXE PET_EXE VERSION\n");
        return 2;
    }
    if (!RegisterPet(argv[2])) Fail("the stand-in can't be registered as the pet program");
    else RunTheTool(argv[1]);
    CheckVersion(argv[1], argv[3]);
    printf("%s\n", Failures ? "unpacked exe: FAILED" : "unpacked exe: passed");
    return Failures ? 1 : 0;
}
