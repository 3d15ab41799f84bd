/* Faults met by the real exe: pets that hang or get killed, a pet path that
   can't be used, a settings file that is read-only, truncated or rubbish, and
   the dialog closed during the launch phase. Each row starts the tool afresh
   and ends with the same checks: the dialog closes, the exit code is 0, and
   the six keys hold the session's values, or the file is unchanged where it
   can't be written. (Closing during a restart, which takes a real minute, is
   in soak_restarts.) */
#include <stdio.h>

#include <string>

#include "tools/wine/tool_control.h"

/* Every row moves the slider here, so a saved speed shows this session's write. */
#define SESSION_SPEED 400

static DriverArgs Args;
/* The tool each row starts, and its settings file: the fresh copy the runner
   made, unless the row puts one elsewhere. */
static std::string App;
static char Dat[DRIVER_PATH_BUFFER];
static char PetDir[MAX_PATH];

typedef struct Row {
    const char* name;
    void (*arrange)(void);
    void (*act)(HWND dialog);
    bool writable;
    int minutes, enabled, count;
} Row;

static std::string FileBytes(const char* path)
{
    std::string out;
    FILE* f = fopen(path, "rb");
    if (!f) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    fclose(f);
    return out;
}
static void PutBytes(const char* path, const std::string& bytes)
{
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}
static void StoreAll(int minutes, int enabled, int speed, int count)
{
    StoreSetting(Dat, KEY_POSITION_X, 60);
    StoreSetting(Dat, KEY_POSITION_Y, 40);
    StoreSetting(Dat, KEY_RESTART_MINUTES, minutes);
    StoreSetting(Dat, KEY_RESTART_ENABLED, enabled);
    StoreSetting(Dat, KEY_UPDATE_SPEED, speed);
    StoreSetting(Dat, KEY_LAUNCH_COUNT, count);
}
static void StoreDefaultsArrange(void) { StoreAll(30, 1, 333, 5); }
static void StartRun(HWND dialog)
{
    Command(dialog, IDC_START);
    if (!WaitRunState(dialog, true, 5000)) Fail("the run did not start");
}

/* ---- pets ---- */

static void HungArrange(void)
{
    StoreAll(30, 0, 333, 2);
    SetStandInOption(KELOPET_HANG_IN_PAINT, 1);
}
static void HungAct(HWND dialog)
{
    StartRun(dialog);
    if (!WaitForPetCount(2, 20000)) Fail("2 pet windows expected");
    if (!WaitAllHung(20000)) Fail("the pets did not hang");
    Sleep(3000);
    if (!ToolRunning(dialog)) Fail("the run ended");
}

static void KilledArrange(void) { StoreAll(30, 1, 333, 3); }
static void KilledAct(HWND dialog)
{
    StartRun(dialog);
    if (!WaitForPetCount(3, 20000) || !WaitAllPainted(20000)) {
        Fail("3 painted pets expected");
        return;
    }
    PetWindowList pets = PetWindows();
    DWORD pid = 0;
    GetWindowThreadProcessId(pets[1], &pid);
    HANDLE victim = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    TerminateProcess(victim, 1);
    WaitForSingleObject(victim, 5000);
    CloseHandle(victim);
    if (!WaitForPetCount(2, 5000)) Fail("the killed pet's window stays");
    pets = PetWindows();
    LRESULT a = PetPaints(pets[0]), b = PetPaints(pets[1]);
    LRESULT a2 = a, b2 = b;
    DWORD since = GetTickCount();
    while ((a2 - a < 10 || b2 - b < 10) && GetTickCount() - since < 20000) {
        Sleep(20);
        a2 = PetPaints(pets[0]);
        b2 = PetPaints(pets[1]);
    }
    Note("  the two others got %ld and %ld paints in %lu ms", (long)(a2 - a), (long)(b2 - b),
         (unsigned long)(GetTickCount() - since));
    if (a2 - a < 10 || b2 - b < 10) Fail("the others are not painted on");
    if (!ToolRunning(dialog)) Fail("the run ended");
}

/* A stand-in that answers and one hung in its first paint: the layout press
   must not wait for the hung one. The dialog handles the press (its caption
   turns), the answering pet moves at once, and the close is answered. */
static void StartStandIn(void)
{
    PROCESS_INFORMATION pi;
    if (!LaunchProgram(Args.pet, &pi)) return;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}
static void HungLayoutArrange(void) { StoreAll(30, 1, 333, 2); }
static void HungLayoutAct(HWND dialog)
{
    StartStandIn();
    if (!WaitForPetCount(1, 10000)) {
        Fail("the answering pet did not show");
        return;
    }
    SetStandInOption(KELOPET_HANG_IN_PAINT, 1);
    StartStandIn();
    if (!WaitForPetCount(2, 10000)) {
        Fail("the hung pet did not show");
        return;
    }
    /* Windows takes a window for hung once its thread has not looked at its
       queue for 5 s. */
    PetWindowList pets = PetWindows();
    DWORD start = GetTickCount();
    while (!IsHungAppWindow(pets[0]) && !IsHungAppWindow(pets[1]) && GetTickCount() - start < 15000) Sleep(100);
    int hung = IsHungAppWindow(pets[0]) ? 0 : IsHungAppWindow(pets[1]) ? 1 : -1;
    if (hung < 0) {
        Fail("no pet hangs");
        return;
    }
    Note("  pet %d of 2 hangs after %lu ms", hung + 1, (unsigned long)(GetTickCount() - start));

    Command(dialog, IDC_LAYOUT);
    const char* stacked = "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9"; /* ﾗﾝﾁｬｰを重ねる */
    char caption[64] = "";
    start = GetTickCount();
    do {
        Sleep(20);
        GetWindowTextA(GetDlgItem(dialog, IDC_LAYOUT), caption, sizeof caption);
    } while (lstrcmpA(caption, stacked) != 0 && GetTickCount() - start < 5000);
    if (lstrcmpA(caption, stacked) != 0) Fail("the layout press did not come back: the dialog waits for the hung pet");

    /* The arrange: list order from the dialog's top-right corner down. */
    RECT d, r;
    GetWindowRect(dialog, &d);
    HWND answering = pets[1 - hung];
    LONG wantTop = d.top + 160 * (1 - hung);
    start = GetTickCount();
    do {
        Sleep(20);
        GetWindowRect(answering, &r);
    } while ((r.left != d.right || r.top != wantTop) && GetTickCount() - start < 5000);
    if (r.left != d.right || r.top != wantTop)
        Fail("the answering pet is at %ld,%ld, expected %ld,%ld", r.left, r.top, d.right, wantTop);
}

/* A window whose class or title differs from the pet's only in case, made by
   the driver: FindWindowA would take it for a pet, so nothing would be
   launched. The run launches and fast-forwards its two pets all the same. */
static HWND LookAlike;
static const char* LookAlikeClass;
static void MakeLookAlike(const char* className, const char* title)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    LookAlikeClass = className;
    LookAlike = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 50, 50, NULL, NULL, wc.hInstance, NULL);
    if (!LookAlike) Fail("cannot make the window %s / %s", className, title);
    StoreAll(30, 1, 333, 2);
}
static void LookAlikeClassArrange(void) { MakeLookAlike("CLASDESKTOP", PET_WINDOW_TITLE); }
static void LookAlikeTitleArrange(void) { MakeLookAlike(PET_CLASS_NAME, "Kelopet"); }
static void LookAlikeSeen(void)
{
    if (FindWindowA(PET_CLASS_NAME, PET_WINDOW_TITLE) != LookAlike)
        Fail("FindWindowA does not take the look-alike for a pet");
}
static void LookAlikeTitleAct(HWND dialog)
{
    LookAlikeSeen();
    StartRun(dialog);
    if (!WaitForPetCount(2, 20000) || !WaitAllPainted(20000)) Fail("2 pets launched and painted expected");
    if (!ToolRunning(dialog)) Fail("the run ended");
}
/* Class names are shared atoms that keep the spelling they were first
   registered with: while the look-alike's class exists, the pets' own class
   reads "CLASDESKTOP" too, so their windows are not gathered either. What
   shows is that they are launched. */
static void LookAlikeClassAct(HWND dialog)
{
    LookAlikeSeen();
    StartRun(dialog);
    DWORD start = GetTickCount();
    while (PetProcesses().size() < 2 && GetTickCount() - start < 10000) Sleep(50);
    if (PetProcesses().size() != 2) Fail("2 pets launched expected, %u seen", (unsigned)PetProcesses().size());
    if (!ToolRunning(dialog)) Fail("the run ended");
}
static void DropLookAlike(void)
{
    if (!LookAlike) return;
    DestroyWindow(LookAlike);
    UnregisterClassA(LookAlikeClass, GetModuleHandleA(NULL));
    LookAlike = NULL;
}

/* ---- the pet's path: nothing can be launched, the run waits ---- */

static void NoLaunchAct(HWND dialog)
{
    StartRun(dialog);
    Sleep(2000);
    if (!PetProcesses().empty()) Fail("a pet was started");
    if (!ToolRunning(dialog)) Fail("the run ended");
}
static void MissingArrange(void)
{
    StoreAll(30, 1, 333, 2);
    SetPetPath("C:\\nowhere\\");
}
static void NoBackslashArrange(void)
{
    StoreAll(30, 1, 333, 2);
    std::string dir = PetDir;
    dir.pop_back();
    SetPetPath(dir.c_str());
}
static void TooLongArrange(void)
{
    StoreAll(30, 1, 333, 2);
    std::string dir = std::string(PetDir) + std::string(300 - lstrlenA(PetDir), 'p') + "\\";
    SetPetPath(dir.c_str());
}
/* The type is not looked at: the bytes name the folder. A DWORD's "C:\" names
   one without the pet; a REG_BINARY copy of the folder's name finds it. */
static void DwordArrange(void)
{
    StoreAll(30, 1, 333, 2);
    DWORD value = 0x005C3A43; /* "C:\" */
    SetPetPathValue(REG_DWORD, &value, 4);
}
static void BinaryArrange(void)
{
    StoreAll(30, 1, 333, 2);
    SetPetPathValue(REG_BINARY, PetDir, lstrlenA(PetDir) + 1);
}
static void LaunchedAct(HWND dialog)
{
    StartRun(dialog);
    if (!WaitForPetCount(2, 20000) || !WaitAllPainted(20000)) Fail("2 pets launched and painted expected");
}

/* ---- the settings file ---- */

/* The tool copied into nested Japanese folders whose path passes 259 bytes in
   code page 932 (about 170 characters): the settings are read from and written
   beside it all the same. */
static void DeepFolderArrange(void)
{
    std::string dir = App.substr(0, App.rfind('\\'));
    /* "深いフォルダの名前" */
    const char* name = "\x90\x5B\x82\xA2\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x96\xBC\x91\x4F";
    for (int level = 0; dir.size() < 260; ++level) {
        dir += std::string("\\") + name + (char)('A' + level);
        CreateDirectoryA(dir.c_str(), NULL);
    }
    std::string deep = dir + "\\KeloFastForward.exe";
    if (!CopyFileA(App.c_str(), deep.c_str(), FALSE)) {
        Fail("cannot copy the tool to its %u-byte path, error %lu", (unsigned)deep.size(), GetLastError());
        return;
    }
    Note("  the tool's path is %u bytes", (unsigned)deep.size());
    App = deep;
    lstrcpynA(Dat, (dir + "\\KeloFastForward.dat").c_str(), sizeof Dat);
    DeleteFileA(Dat);
    StoreAll(12, 0, 100, 7);
}
static void StoredCountAct(HWND dialog)
{
    char label[32] = "";
    GetWindowTextA(GetDlgItem(dialog, IDC_COUNT_LABEL), label, sizeof label);
    if (lstrcmpA(label, "7 \x8C\xC2") != 0) Fail("the stored count 7 was not read");
}

/* Windows asks whether the session may end, then ends it: no WM_CLOSE comes,
   and the process goes once WM_ENDSESSION has returned. The tool saves as it
   does at a close and ends. */
static bool EndedByRow;
static void SessionEndAct(HWND dialog)
{
    EndedByRow = true;
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutA(dialog, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &agreed) || !agreed)
        Fail("WM_QUERYENDSESSION was not agreed to");
    DWORD_PTR result;
    if (!SendMessageTimeoutA(dialog, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 20000, &result))
        Fail("WM_ENDSESSION was not answered");
}

static std::string Before;
/* Held open with read sharing only: others may read the file but not write it.
   The read-only attribute would not do as root, which Wine lets write anyway. */
static HANDLE Holder = INVALID_HANDLE_VALUE;
static void ReadOnlyArrange(void)
{
    StoreAll(12, 0, 100, 7);
    Before = FileBytes(Dat);
    Holder = CreateFileA(Dat, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (Holder == INVALID_HANDLE_VALUE) Fail("cannot hold %s open", Dat);
}
/* A folder where the file would be: nothing can be read or written. */
static void FolderArrange(void)
{
    Before.clear();
    if (!CreateDirectoryA(Dat, NULL)) Fail("cannot make the folder %s", Dat);
}
static void ReadOnlyAct(HWND dialog)
{
    char label[32] = "";
    GetWindowTextA(GetDlgItem(dialog, IDC_COUNT_LABEL), label, sizeof label);
    if (lstrcmpA(label, "7 \x8C\xC2") != 0) Fail("the stored count 7 was not read");
}
static void DefaultsAct(HWND dialog)
{
    char label[32] = "";
    GetWindowTextA(GetDlgItem(dialog, IDC_COUNT_LABEL), label, sizeof label);
    if (lstrcmpA(label, "5 \x8C\xC2") != 0) Fail("count label shows the default 5");
    if (SendMessageA(GetDlgItem(dialog, IDC_RESTART_CHECK), BM_GETCHECK, 0, 0) != BST_CHECKED)
        Fail("the restart box shows the default, ticked");
}
static void TruncatedArrange(void)
{
    StoreAll(12, 0, 100, 7);
    std::string text = FileBytes(Dat);
    size_t at = text.find(KEY_RESTART_MINUTES);
    if (at == std::string::npos) {
        Fail("no restart minutes key in %s", Dat);
        return;
    }
    PutBytes(Dat, text.substr(0, at + lstrlenA(KEY_RESTART_MINUTES) + 4));
}
static void TruncatedAct(HWND dialog)
{
    RECT r;
    GetWindowRect(dialog, &r);
    if (r.left != 60 || r.top != 40) Fail("position before the cut: %ld,%ld, expected 60,40", r.left, r.top);
    DefaultsAct(dialog);
}
static void RandomArrange(void)
{
    std::string junk;
    unsigned x = 20240611;
    for (int i = 0; i < 4096; i++) {
        x = x * 1103515245u + 12345u;
        junk += (char)(x >> 23);
    }
    PutBytes(Dat, junk);
}

/* ---- closed during the launch phase ---- */

static void LaunchPhaseArrange(void)
{
    StoreAll(30, 1, 333, 3);
    SetStandInOption(KELOPET_SHOW_DELAY_MS, 20000);
}
static void LaunchPhaseAct(HWND dialog)
{
    StartRun(dialog);
    DWORD start = GetTickCount();
    while (PetProcesses().size() < 3 && GetTickCount() - start < 10000) Sleep(20);
    if (PetProcesses().size() != 3) Fail("3 pet processes expected");
    if (!PetWindows().empty()) Fail("a pet window showed: not in the launch phase");
}

static const Row Rows[] = {
    {"pet hung in its paint", HungArrange, HungAct, true, 30, 0, 2},
    {"pet killed mid-run", KilledArrange, KilledAct, true, 30, 1, 3},
    {"layout pressed while a pet hangs", HungLayoutArrange, HungLayoutAct, true, 30, 1, 2},
    {"look-alike: class in another case", LookAlikeClassArrange, LookAlikeClassAct, true, 30, 1, 2},
    {"look-alike: title in another case", LookAlikeTitleArrange, LookAlikeTitleAct, true, 30, 1, 2},
    {"pet executable missing", MissingArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path without its trailing backslash", NoBackslashArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path too long", TooLongArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path of type REG_DWORD naming no folder", DwordArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path of type REG_BINARY", BinaryArrange, LaunchedAct, true, 30, 1, 2},
    {"settings file read-only", ReadOnlyArrange, ReadOnlyAct, false, 12, 0, 7},
    {"settings path is a folder", FolderArrange, DefaultsAct, false, 30, 1, 5},
    {"tool in a deep Japanese folder", DeepFolderArrange, StoredCountAct, true, 12, 0, 7},
    {"session ended by Windows", StoreDefaultsArrange, SessionEndAct, true, 30, 1, 5},
    {"settings file truncated", TruncatedArrange, TruncatedAct, true, 30, 1, 5},
    {"settings file of random bytes", RandomArrange, DefaultsAct, true, 30, 1, 5},
    {"closed during the launch phase", LaunchPhaseArrange, LaunchPhaseAct, true, 30, 1, 3},
};

static void RunRow(const Row& row)
{
    Note("-- %s", row.name);
    int failuresBefore = DriverFailures;
    App = Args.app;
    EndedByRow = false;
    SettingsFileOf(Args.app, Dat);
    DeleteFileA(Dat);
    RemoveDirectoryA(Dat);
    ClearStandInOptions();
    SetPetPath(PetDir);
    row.arrange();

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(App.c_str(), &pi)) return;
    HWND dialog = WaitForDialog(&pi, 20000);
    if (dialog) {
        WaitForIdle(dialog);
        SetSlider(dialog, SESSION_SPEED);
        WaitForIdle(dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        row.act(dialog);
        DWORD start = GetTickCount();
        if (EndedByRow) WaitForExitZero(&pi, 20000, "the session's end");
        else CloseAndWait(dialog, &pi, 20000);
        Note("  ended in %lu ms", (unsigned long)(GetTickCount() - start));
        if (row.writable) {
            const struct {
                const char* key;
                int want;
                const char* name;
            } keys[] = {
                {KEY_POSITION_X, (int)r.left, "X"},
                {KEY_POSITION_Y, (int)r.top, "Y"},
                {KEY_RESTART_MINUTES, row.minutes, "minutes"},
                {KEY_RESTART_ENABLED, row.enabled, "restart"},
                {KEY_UPDATE_SPEED, SESSION_SPEED, "speed"},
                {KEY_LAUNCH_COUNT, row.count, "count"},
            };
            for (const auto& k : keys) {
                int got = StoredSetting(Dat, k.key, -12345);
                if (got != k.want) Fail("saved %s is %d, expected %d", k.name, got, k.want);
            }
        } else if (FileBytes(Dat) != Before) {
            Fail("the read-only file was changed");
        }
    }
    ReleaseProgram(&pi);
    DropLookAlike();
    if (Holder != INVALID_HANDLE_VALUE) CloseHandle(Holder);
    Holder = INVALID_HANDLE_VALUE;
    KillAllPets();
    Note("  %s", DriverFailures == failuresBefore ? "ok" : "FAILED");
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (!ParseDriverArgs(argc, argv, &Args) || Args.pet == NULL) {
        printf("usage: check_faults APP_EXE PET_EXE\n");
        return 2;
    }
    SettingsFileOf(Args.app, Dat);
    PetFolder(Args.pet, PetDir);
    KillAllPets();
    for (const Row& row : Rows) RunRow(row);
    RemoveDirectoryA(Dat);
    ClearStandInOptions();
    return DriverResult("check_faults");
}
