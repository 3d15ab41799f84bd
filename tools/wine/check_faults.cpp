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
static char Dat[MAX_PATH];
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
static void DwordArrange(void)
{
    StoreAll(30, 1, 333, 2);
    DWORD value = 0x005C3A43; /* "C:\" */
    SetPetPathValue(REG_DWORD, &value, 4);
}

/* ---- the settings file ---- */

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
    {"pet executable missing", MissingArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path without its trailing backslash", NoBackslashArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path too long", TooLongArrange, NoLaunchAct, true, 30, 1, 2},
    {"Path of type REG_DWORD", DwordArrange, NoLaunchAct, true, 30, 1, 2},
    {"settings file read-only", ReadOnlyArrange, ReadOnlyAct, false, 12, 0, 7},
    {"settings path is a folder", FolderArrange, DefaultsAct, false, 30, 1, 5},
    {"settings file truncated", TruncatedArrange, TruncatedAct, true, 30, 1, 5},
    {"settings file of random bytes", RandomArrange, DefaultsAct, true, 30, 1, 5},
    {"closed during the launch phase", LaunchPhaseArrange, LaunchPhaseAct, true, 30, 1, 3},
};

static void RunRow(const Row& row)
{
    Note("-- %s", row.name);
    int failuresBefore = DriverFailures;
    DeleteFileA(Dat);
    RemoveDirectoryA(Dat);
    ClearStandInOptions();
    SetPetPath(PetDir);
    row.arrange();

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(Args.app, &pi)) return;
    HWND dialog = WaitForDialog(&pi, 20000);
    if (dialog) {
        WaitForIdle(dialog);
        SetSlider(dialog, SESSION_SPEED);
        WaitForIdle(dialog);
        row.act(dialog);
        RECT r;
        GetWindowRect(dialog, &r);
        DWORD start = GetTickCount();
        CloseAndWait(dialog, &pi, 20000);
        Note("  closed in %lu ms", (unsigned long)(GetTickCount() - start));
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
