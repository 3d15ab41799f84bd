/* The Wine backend: the real exe, started afresh for every row in a folder
   of its own, and driven from this console program inside the same virtual
   desktop through the ANSI calls, as another program would drive it. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/scenarios/pace.h"
#include "tests/scenarios/scenario.h"

#include <tlhelp32.h>
#include <set>
#include "tests/scenarios/wine/backend.h"
#include "tools/kelopet/kelopet.h"
#include "tools/wine/probe/probe.h"

/* "Kelo!!ペットランチャー 早送り機" in code page 932. */
#define DIALOG_CAPTION                                                                                                 \
    "Kelo!!\x83y\x83"                                                                                                  \
    "b\x83g\x83\x89\x83\x93\x83`\x83\x83\x81[ \x91\x81\x91\x97\x82\xe8\x8b@"
#define PET_KEY "Software\\Quorel\\KELO"

static std::string AppSource, PetExe, Base; /* from the command line */
static std::string ToolExe, ToolDir, File;  /* this row's copy */
static PROCESS_INFORMATION Tool;
static HWND Dialog;
static PROCESS_INFORMATION Second; /* a second copy of the tool, when a row starts one */
static HWND SecondDialog;
static HANDLE Holder = INVALID_HANDLE_VALUE;
static std::string RowName;
static std::string ToolRunDir; /* where the tool runs: its own folder */
/* The probe build, when the row asked for it: its window and its report. */
static bool Probing;
static HWND ProbeWindow;
static HANDLE ReportMapping;
static const ProbeReport* Report;
static int Failures;
static int ToolUnixPid; /* found when first asked for, per start */
/* A row whose tool sits in a folder the ANSI code page can't name: the
   tool, its folder and its settings file are reached by their wide paths. */
static bool WidePaths;
static std::wstring ToolExeW, ToolRunDirW, FileW;

static std::wstring WideOf(UINT codePage, const std::string& text)
{
    int n = MultiByteToWideChar(codePage, 0, text.c_str(), (int)text.size(), NULL, 0);
    std::wstring out((size_t)n, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.c_str(), (int)text.size(), &out[0], n);
    return out;
}

static std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void Failure(const std::string& what, const std::string& expected, const std::string& actual)
{
    printf("FAIL: %s: %s: expected %s, got %s\n", RowName.c_str(), what.c_str(), expected.c_str(), actual.c_str());
    fflush(stdout);
    Failures++;
}
void Note(const std::string& text)
{
    printf("  %s\n", text.c_str());
    fflush(stdout);
}
const std::string& CurrentRow()
{
    return RowName;
}
int WineFailures()
{
    return Failures;
}
static std::string Skipped; /* why the current row was skipped, if it was */
void Skip(const std::string& why)
{
    printf("  skipped: %s\n", why.c_str());
    fflush(stdout);
    Skipped = why;
}
std::string WineSkipped()
{
    return Skipped;
}

static void SetKeyValue(const char* path, const char* name, DWORD type, const void* bytes, DWORD size)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) != ERROR_SUCCESS) {
        Failure(std::string("writing HKCU\\") + path, "a key", "refused");
        return;
    }
    RegSetValueExA(key, name, 0, type, (const BYTE*)bytes, size);
    RegCloseKey(key);
}

bool WineSetUp(const char* app, const char* pet)
{
    AppSource = app;
    PetExe = pet ? pet : "";
    Base = FolderOf(AppSource);
    if (PetExe.empty() || GetFileAttributesA(PetExe.c_str()) == INVALID_FILE_ATTRIBUTES) {
        printf("FAIL: the stand-in pet %s does not exist\n", PetExe.c_str());
        return false;
    }
    if (GetACP() != CheckAnsiCodePage()) {
        printf("FAIL: ANSI code page %u, expected %u (LANG=ja_JP.UTF-8 gives 932, en_US.UTF-8 1252, zh_CN.UTF-8 "
               "936)\n",
               GetACP(), CheckAnsiCodePage());
        return false;
    }
    timeBeginPeriod(1);
    return true;
}

void BeginWineRow(const std::string& name, int index)
{
    RowName = name;
    Skipped.clear();
    char sub[32];
    snprintf(sub, sizeof sub, "row%02d\\", index);
    ToolDir = Base + sub;
    CreateDirectoryA(ToolDir.c_str(), NULL);
    ToolExe = ToolDir + "KeloFastForward.exe";
    ToolRunDir = ToolDir;
    File = ToolDir + "KeloFastForward.dat";
    DeleteFileA(File.c_str());
    RemoveDirectoryA(File.c_str());
    DeleteFileA((ToolDir + "kelopet.exe").c_str());
    if (!CopyFileA(AppSource.c_str(), ToolExe.c_str(), FALSE)) Failure("copying the tool", ToolExe, "refused");
    KillAllPets();
    RegDeleteKeyA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY);
    std::string dir = StandInFolder();
    SetKeyValue(PET_KEY, "Path", REG_SZ, dir.c_str(), (DWORD)dir.size() + 1);
    ZeroMemory(&Tool, sizeof Tool);
    Dialog = NULL;
    WidePaths = false;
    Probing = false;
    ProbeWindow = NULL;
}

/* A copy of the tool the row left running is a failure, and is ended; its
   handles go. */
static void EndCopy(PROCESS_INFORMATION* copy, const std::string& which)
{
    if (!copy->hProcess) return;
    if (WaitForSingleObject(copy->hProcess, 0) != WAIT_OBJECT_0) {
        Failure("the row ends with " + which + " closed", "closed", "still running: terminated");
        TerminateProcess(copy->hProcess, 1);
        WaitForSingleObject(copy->hProcess, 5000);
    }
    CloseHandle(copy->hThread);
    CloseHandle(copy->hProcess);
    ZeroMemory(copy, sizeof *copy);
}

void EndWineRow()
{
    EndCopy(&Tool, "the tool");
    EndCopy(&Second, "the second copy");
    if (Holder != INVALID_HANDLE_VALUE) CloseHandle(Holder);
    Holder = INVALID_HANDLE_VALUE;
    EndScenarioRow();
    if (Report) UnmapViewOfFile((void*)Report);
    if (ReportMapping) CloseHandle(ReportMapping);
    Report = NULL;
    ReportMapping = NULL;
    KillAllPets();
    RegDeleteKeyA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY);
}

/* ---- the world before the tool starts ---- */

std::basic_string<WCHAR> SettingsPath()
{
    return WidePaths ? FileW : WideOf(CP_ACP, File);
}
/* A file's bytes, "" when it can't be read. */
static std::string FileBytes(const std::string& path)
{
    std::string out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
    fclose(f);
    return out;
}
/* Held open with read sharing only: others may read the file but not write
   it. The read-only attribute would not do as root, which Wine lets write. */
bool HoldSettingsReadOnly()
{
    Holder = CreateFileA(File.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    return Holder != INVALID_HANDLE_VALUE;
}

void SetPetPath(DWORD type, const std::string& bytes)
{
    SetKeyValue(PET_KEY, "Path", type, bytes.data(), (DWORD)bytes.size());
}
std::string StandInFolder()
{
    return FolderOf(PetExe);
}
/* The tool runs in its own folder (LaunchProgram), so a copy there is found. */
void PlaceStandInBesideTool()
{
    if (!CopyFileA(PetExe.c_str(), (ToolRunDir + "kelopet.exe").c_str(), FALSE))
        Failure("copying the stand-in beside the tool", "copied", "refused");
}
std::string StandInNamed(const std::string& fileName)
{
    std::string path = ToolDir + fileName;
    if (!CopyFileA(PetExe.c_str(), path.c_str(), FALSE))
        Failure("copying the stand-in as " + fileName, "copied", "refused");
    return path;
}
void SetStandIn(const char* option, DWORD value)
{
    SetKeyValue(KELOPET_OPTIONS_KEY, option, REG_DWORD, &value, 4);
}
/* The probe is built beside the checks; its copy runs from the row's folder,
   so its settings file is named after it. */
void UseMenuProbe()
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
    std::string source = FolderOf(std::string(self, n < MAX_PATH ? n : 0)) + PROBE_EXE_NAME;
    ToolExe = ToolDir + PROBE_EXE_NAME;
    File = ToolDir + "KeloFastForwardProbe.dat";
    if (!CopyFileA(source.c_str(), ToolExe.c_str(), FALSE)) Failure("copying the probe build", source, "refused");
    Probing = true;
}
/* Made with the wide calls, which take a path past MAX_PATH where the ANSI
   ones stop: the tool is then started by its wide path too. */
bool PlaceToolInDeepFolder(const std::string& level, size_t bytes)
{
    std::string dir = ToolDir.substr(0, ToolDir.size() - 1);
    for (int n = 0; dir.size() < bytes; ++n) {
        dir += "\\" + level + std::to_string(n);
        if (!CreateDirectoryW(WideOf(CP_ACP, dir).c_str(), NULL)) return false;
    }
    std::string exe = dir + "\\KeloFastForward.exe";
    std::wstring wide = WideOf(CP_ACP, exe);
    if (!CopyFileW(WideOf(CP_ACP, ToolExe).c_str(), wide.c_str(), FALSE)) return false;
    Note("the tool's path is " + std::to_string(exe.size()) + " bytes, " + std::to_string(wide.size()) + " characters");
    WidePaths = true;
    ToolExeW = wide;
    ToolRunDirW = WideOf(CP_ACP, dir + "\\");
    FileW = WideOf(CP_ACP, dir + "\\KeloFastForward.dat");
    ToolExe = exe;
    ToolRunDir = dir + "\\";
    File = dir + "\\KeloFastForward.dat";
    return true;
}

bool PlaceToolInFolderNamed(const std::string& utf8, const std::string& exeName, const std::string& datName)
{
    std::wstring dir = WideOf(CP_ACP, ToolDir) + WideOf(CP_UTF8, utf8);
    if (!CreateDirectoryW(dir.c_str(), NULL)) return false;
    std::wstring exe = dir + L"\\" + WideOf(CP_UTF8, exeName);
    if (!CopyFileW(WideOf(CP_ACP, ToolExe).c_str(), exe.c_str(), FALSE)) return false;
    WidePaths = true;
    ToolExeW = exe;
    ToolRunDirW = dir + L"\\";
    FileW = dir + L"\\" + WideOf(CP_UTF8, datName);
    /* The ANSI forms, '?' where the code page lacks a character, only name the row's log lines. */
    File = ToolExe = "(wide path)";
    return true;
}

std::basic_string<WCHAR> BesideToolFolder(const std::string& utf8)
{
    return WideOf(CP_ACP, ToolDir) + WideOf(CP_UTF8, utf8);
}

void RealTimeOnHost() {}
bool RealTime()
{
    return true;
}
bool UseAnsiCodePage(UINT codePage)
{
    return GetACP() == codePage;
}

/* ---- the tool ---- */

/* The tool's dialog, hidden or shown. */
static HWND FindDialog()
{
    HWND found = NULL;
    /* By its caption, as the code page 932 system shows it. Under another
       code page the ANSI form of the caption is other characters, or
       question marks for a dialog run by DialogBoxParamA: then the tool's
       dialog is the one with the Start button. */
    const char* caption = GetACP() == 932 ? DIALOG_CAPTION : NULL;
    while ((found = FindWindowExA(NULL, found, "#32770", caption)) != NULL) {
        DWORD pid = 0;
        GetWindowThreadProcessId(found, &pid);
        if (pid == Tool.dwProcessId && GetDlgItem(found, ID_START) != NULL) return found;
    }
    return NULL;
}

/* The last start's moments: its dialog first seen, and first seen shown. */
static double DialogSeen, DialogShown;

bool StartTool()
{
    std::string commandLine = "\"" + ToolExe + "\"";
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    ToolUnixPid = 0;
    bool started;
    if (WidePaths) {
        std::wstring line = L"\"" + ToolExeW + L"\"";
        STARTUPINFOW siw;
        ZeroMemory(&siw, sizeof siw);
        siw.cb = sizeof siw;
        started =
            CreateProcessW(ToolExeW.c_str(), &line[0], NULL, NULL, FALSE, 0, NULL, ToolRunDirW.c_str(), &siw, &Tool);
    } else {
        started = CreateProcessA(ToolExe.c_str(), &commandLine[0], NULL, NULL, FALSE, 0, NULL, ToolRunDir.c_str(), &si,
                                 &Tool);
    }
    if (!started) {
        Failure("starting the tool", "a process", "CreateProcessA failed");
        return false;
    }
    /* The dialog window is there, hidden, from before its WM_INITDIALOG,
       and shows once that has run: looked for every millisecond, the two
       mark the tool's own start-up, once Wine has started the process. Its
       first paint, which a busy machine's X server can make long, is not
       in it. */
    bool ended = false;
    HWND found = NULL;
    DialogSeen = DialogShown = -1;
    WaitForClosely(
        [&] {
            found = FindDialog();
            if (found && DialogSeen < 0) DialogSeen = Now();
            if (found && IsWindowVisible(found)) {
                DialogShown = Now();
                return true;
            }
            ended = WaitForSingleObject(Tool.hProcess, 0) == WAIT_OBJECT_0;
            return ended;
        },
        20000);
    Dialog = DialogShown >= 0 ? found : NULL;
    if (!Require(Dialog != NULL, ended ? "the dialog shows (the tool ended first)" : "the dialog shows")) return false;
    /* Answered once the dialog is in its loop. */
    DWORD_PTR result;
    SendMessageTimeoutA(Dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    if (Probing) {
        WaitFor(
            [] {
                for (HWND w = NULL; (w = FindWindowExA(NULL, w, PROBE_WINDOW_CLASS, NULL)) != NULL;) {
                    DWORD pid = 0;
                    GetWindowThreadProcessId(w, &pid);
                    if (pid == Tool.dwProcessId) ProbeWindow = w;
                }
                return ProbeWindow != NULL;
            },
            5000);
        ReportMapping = OpenFileMappingA(FILE_MAP_READ, FALSE, PROBE_REPORT_NAME);
        if (ReportMapping)
            Report = (const ProbeReport*)MapViewOfFile(ReportMapping, FILE_MAP_READ, 0, 0, sizeof(ProbeReport));
        if (!Require(ProbeWindow != NULL && Report != NULL, "the probe's window and report")) return false;
    }
    return true;
}

/* Everything posted to the dialog so far has been handled (the probe notes
   a marker as the dialog's loop takes it), then the probe reads the state. */
static bool Refresh()
{
    if (!Report) {
        Failure("the system menu under Wine", "read by the probe build (UseMenuProbe)", "no probe");
        return false;
    }
    static LONG sequence = 0;
    LONG marker = ++sequence;
    PostMessageA(Dialog, WM_NULL, PROBE_MARKER, marker);
    if (!WaitFor([marker] { return Report->markerSeen == marker; }, 10000)) {
        Failure("the dialog takes the probe's marker", "within 10 s", "not taken");
        return false;
    }
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(ProbeWindow, PROBE_MSG_REFRESH, 0, 0, SMTO_NORMAL, 10000, &answer) || answer == 0) {
        Failure("the probe answers", "a report", "no answer");
        return false;
    }
    return true;
}

static int MenuPosition(UINT id)
{
    for (int i = 0; i < Report->systemMenu.count && i < PROBE_MAX_ITEMS; i++)
        if (Report->systemMenu.items[i].itemId == id) return i;
    return -1;
}

UINT MenuEntryState(UINT id)
{
    if (!Refresh()) return 0xFFFF;
    int at = MenuPosition(id);
    return at < 0 ? 0xFFFF : Report->systemMenu.items[at].menuState & (MF_GRAYED | MF_DISABLED);
}

int MenuCommandsReceived()
{
    return Refresh() ? (int)Report->runCommands : -1;
}
int RestartBoxQuestions()
{
    return Report ? (int)Report->boxQuestions : -1;
}
static std::u16string Utf16(const WCHAR* text)
{
    std::u16string out;
    for (; *text; ++text) out += (char16_t)*text;
    return out;
}
static std::vector<MenuItem> Items(const ProbeMenu& menu)
{
    std::vector<MenuItem> out;
    for (int i = 0; i < menu.count && i < PROBE_MAX_ITEMS; i++) {
        const ProbeItem& it = menu.items[i];
        std::u16string text = Utf16(it.text);
        out.push_back(MenuItem{it.itemId, it.wID, it.fType, it.fState, it.hasSubmenu != 0, InCodePage932(text), text});
    }
    return out;
}
std::vector<MenuItem> SystemMenu()
{
    return Refresh() ? Items(Report->systemMenu) : std::vector<MenuItem>();
}
std::vector<MenuItem> SystemMenuPopup()
{
    return Refresh() ? Items(Report->popup) : std::vector<MenuItem>();
}
std::vector<MenuItem> PlatformSystemMenu()
{
    return Refresh() ? Items(Report->platformMenu) : std::vector<MenuItem>();
}

/* Whether the dialog's thread is in a menu's loop. */
static bool InMenu()
{
    GUITHREADINFO gui;
    ZeroMemory(&gui, sizeof gui);
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, NULL), &gui);
    return (gui.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}
static int Highlighted()
{
    if (!Refresh()) return -1;
    for (int i = 0; i < Report->systemMenu.count && i < PROBE_MAX_ITEMS; i++)
        if (Report->systemMenu.items[i].fState & MFS_HILITE) return i;
    return -1;
}
static void Key(UINT vk)
{
    PostMessageA(Dialog, WM_KEYDOWN, vk, 1);
    PostMessageA(Dialog, WM_KEYUP, vk, 0xC0000001);
}

/* Alt+Space opens the system menu; the arrows move the highlight to the
   entry and Enter chooses it. A greyed entry leaves the menu open: Escape
   closes it. Done once the menu's loop has ended. Each key waits until the
   menu shows what it did: a key still queued behind a stale reading of the
   highlight would move it on after Enter was decided. */
void PickMenu(UINT id)
{
    if (!Refresh()) return;
    int position = MenuPosition(id);
    if (position < 0) {
        Failure("picking menu entry " + std::to_string(id), "an entry", "none");
        return;
    }
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
    int at = -1;
    if (!Require(WaitFor([&at] { return InMenu() && (at = Highlighted()) >= 0; }, 5000),
                 "the system menu opens with an entry highlighted"))
        return;
    for (int i = 0; i < 12 && at != position; i++) {
        int from = at;
        Key(at < position ? VK_DOWN : VK_UP);
        if (!WaitFor([&at, from] { return (at = Highlighted()) != from; }, 5000)) break;
    }
    if (at == position) Key(VK_RETURN);
    else Failure("highlighting menu entry " + std::to_string(id), std::to_string(position), std::to_string(at));
    Refresh();
    if (InMenu()) {
        Key(VK_ESCAPE);
        Key(VK_ESCAPE);
    }
    Require(WaitFor([] { return !InMenu(); }, 5000), "the system menu closes");
}

void OpenSystemMenu()
{
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_KEYMENU, ' ');
}
void StartDrag()
{
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_MOVE, 0);
}
bool Dragging()
{
    GUITHREADINFO gui;
    ZeroMemory(&gui, sizeof gui);
    gui.cbSize = sizeof gui;
    GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, NULL), &gui);
    return (gui.flags & GUI_INMOVESIZE) != 0;
}
bool SystemMenuOpen()
{
    return InMenu();
}

double StartUpMs()
{
    return DialogSeen >= 0 && DialogShown >= 0 ? DialogShown - DialogSeen : -1;
}

/* The file's write time (UTC, 100 ns) on Now()'s clock, by the calendar
   read at the same moment as Now(). */
double SettingsWrittenAt()
{
    HANDLE file = WidePaths ? CreateFileW(FileW.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          NULL, OPEN_EXISTING, 0, NULL)
                            : CreateFileA(File.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                          OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) return -1;
    FILETIME written;
    bool known = GetFileTime(file, NULL, NULL, &written) != 0;
    CloseHandle(file);
    if (!known) return -1;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    double here = Now();
    auto ms = [](const FILETIME& t) {
        return (double)((unsigned long long)t.dwHighDateTime << 32 | t.dwLowDateTime) / 10000.0;
    };
    return here - (ms(now) - ms(written));
}

int CloseTool(DWORD ms)
{
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(Tool.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 1;
    GetExitCodeProcess(Tool.hProcess, &code);
    Dialog = NULL;
    return (int)code;
}

static int ExitCodeWithin(DWORD ms)
{
    if (WaitForSingleObject(Tool.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 1;
    GetExitCodeProcess(Tool.hProcess, &code);
    Dialog = NULL;
    return (int)code;
}

/* Windows ends the process once WM_ENDSESSION has returned; here the tool's
   own end is what comes. */
static double EndSessionSent = -1;
int EndSession(DWORD ms)
{
    DWORD_PTR agreed = 0;
    if (!SendMessageTimeoutA(Dialog, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &agreed) || !agreed)
        Failure("WM_QUERYENDSESSION", "agreed", "refused or not answered");
    DWORD_PTR result;
    EndSessionSent = Now();
    if (!SendMessageTimeoutA(Dialog, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, ms, &result))
        Failure("WM_ENDSESSION", "answered", "not answered");
    return ExitCodeWithin(ms);
}

double EndSessionSentAt()
{
    return EndSessionSent;
}

static DWORD WINAPI SendSessionEnd(LPVOID dialog)
{
    DWORD_PTR agreed = 0, result = 0;
    if (!SendMessageTimeoutA((HWND)dialog, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &agreed) || !agreed)
        return 1;
    SendMessageTimeoutA((HWND)dialog, WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 30000, &result);
    return 0;
}

bool WatchSessionEnd(const std::function<bool()>& watch, int* exitCode, DWORD ms)
{
    HANDLE ender = CreateThread(NULL, 0, SendSessionEnd, (LPVOID)Dialog, 0, NULL);
    if (!ender) {
        Failure("a thread to end the session from", "created", "refused");
        *exitCode = -1;
        return false;
    }
    bool held = false;
    WaitFor(
        [&] {
            if (WaitForSingleObject(Tool.hProcess, 0) == WAIT_OBJECT_0) return true;
            held = watch() && WaitForSingleObject(Tool.hProcess, 0) != WAIT_OBJECT_0;
            return held;
        },
        ms);
    *exitCode = ExitCodeWithin(ms);
    WaitForSingleObject(ender, ms);
    DWORD refused = 0;
    GetExitCodeThread(ender, &refused);
    if (refused == 1) Failure("WM_QUERYENDSESSION", "agreed", "refused or not answered");
    CloseHandle(ender);
    return held;
}
int ToolEnds(DWORD ms)
{
    return ExitCodeWithin(ms);
}

HWND StartSecondCopy()
{
    PROCESS_INFORMATION first = Tool;
    HWND firstDialog = Dialog;
    HWND dialog = StartTool() ? Dialog : NULL;
    Second = Tool;
    SecondDialog = dialog;
    Tool = first;
    Dialog = firstDialog;
    return dialog;
}

/* Its handles go once it has ended; one that didn't is ended as the row ends. */
int CloseSecondCopy(DWORD ms)
{
    if (!Second.hProcess) return -1;
    PostMessageA(SecondDialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(Second.hProcess, ms) != WAIT_OBJECT_0) return -1;
    DWORD code = 1;
    GetExitCodeProcess(Second.hProcess, &code);
    CloseHandle(Second.hThread);
    CloseHandle(Second.hProcess);
    ZeroMemory(&Second, sizeof Second);
    return (int)code;
}

struct SessionEnder {
    HWND dialog;
    HANDLE go;
};
static DWORD WINAPI EndSessionOnGo(LPVOID arg)
{
    SessionEnder* ender = (SessionEnder*)arg;
    WaitForSingleObject(ender->go, 30000);
    return SendSessionEnd((LPVOID)ender->dialog);
}

void EndSessionForBoth(int* first, int* second, DWORD ms)
{
    HANDLE go = CreateEventA(NULL, TRUE, FALSE, NULL);
    SessionEnder enders[2] = {{Dialog, go}, {SecondDialog, go}};
    HANDLE threads[2];
    for (int i = 0; i < 2; i++) threads[i] = CreateThread(NULL, 0, EndSessionOnGo, &enders[i], 0, NULL);
    SetEvent(go);
    WaitForMultipleObjects(2, threads, TRUE, ms);
    for (int i = 0; i < 2; i++) CloseHandle(threads[i]);
    CloseHandle(go);
    *first = ExitCodeWithin(ms);
    *second = -1;
    if (WaitForSingleObject(Second.hProcess, ms) == WAIT_OBJECT_0) {
        DWORD code = 1;
        GetExitCodeProcess(Second.hProcess, &code);
        *second = (int)code;
    } else {
        TerminateProcess(Second.hProcess, 1);
    }
    CloseHandle(Second.hThread);
    CloseHandle(Second.hProcess);
    ZeroMemory(&Second, sizeof Second);
}

void KillTool()
{
    if (!Tool.hProcess) return;
    TerminateProcess(Tool.hProcess, 1);
    WaitForSingleObject(Tool.hProcess, 5000);
    Dialog = NULL;
}

int ToolThreads()
{
    int n = 0;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    THREADENTRY32 te;
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == Tool.dwProcessId) n++;
    CloseHandle(snap);
    return n;
}

/* GetProcessHandleCount answers 0 under Wine, so the handles are counted by
   asking, for every small handle value, whether it can be duplicated out of
   the tool's process: only an open handle can. This works on Windows too. */
#define HANDLE_PROBE_LIMIT 0x4000
static void EachToolHandle(const std::function<void(HANDLE copy)>& fn)
{
    for (UINT_PTR value = 4; value < HANDLE_PROBE_LIMIT; value += 4) {
        HANDLE copy = NULL;
        if (DuplicateHandle(Tool.hProcess, (HANDLE)value, GetCurrentProcess(), &copy, 0, FALSE,
                            DUPLICATE_SAME_ACCESS)) {
            fn(copy);
            CloseHandle(copy);
        }
    }
}
int ToolHandles()
{
    int n = 0;
    EachToolHandle([&](HANDLE) { n++; });
    return n;
}

/* The object type's name, from ntdll's NtQueryObject (class 2). */
typedef LONG(WINAPI* QueryObject)(HANDLE, int, void*, ULONG, ULONG*);
std::string ToolHandleKinds()
{
    QueryObject query = (QueryObject)(void*)GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryObject");
    if (!query) return std::string();
    std::vector<std::pair<std::string, int>> kinds;
    EachToolHandle([&](HANDLE copy) {
        union {
            WCHAR buffer[512];
            struct {
                USHORT length, maximum;
                WCHAR* text;
            } name;
        } info;
        std::string kind = "?";
        if (query(copy, 2, &info, sizeof info, NULL) == 0) {
            char narrow[128] = "";
            WideCharToMultiByte(CP_ACP, 0, info.name.text, info.name.length / 2, narrow, sizeof narrow - 1, NULL, NULL);
            kind = narrow;
        }
        for (auto& k : kinds)
            if (k.first == kind) return (void)k.second++;
        kinds.push_back({kind, 1});
    });
    std::string out;
    for (auto& k : kinds) out += (out.empty() ? "" : ", ") + k.first + " " + std::to_string(k.second);
    return out;
}

/* The tool's CPU time is read from Linux through the Z: drive: the Unix
   process whose command line starts with the tool's path, and the run time
   of each of its threads in /proc. Text files there hold NULs between the
   arguments, read as spaces. */
static std::string ProcText(const std::string& path)
{
    std::string text = FileBytes(path);
    for (char& c : text)
        if (c == '\0') c = ' ';
    return text;
}
/* The Unix process whose command line starts with this path, and holds
   argument among its arguments when one is given: the tool's, started by
   its Windows path, or the driver's, started from Linux by its Linux one. */
static int FindUnixPid(const std::string& path, const std::string& argument = std::string())
{
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA("Z:\\proc\\*", &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int pid = 0;
    do {
        int candidate = atoi(found.cFileName);
        if (candidate <= 0) continue;
        std::string line = ProcText("Z:\\proc\\" + std::to_string(candidate) + "\\cmdline");
        size_t n = path.size();
        if (line.size() >= n &&
            CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, line.c_str(), (int)n, path.c_str(), (int)n) ==
                CSTR_EQUAL &&
            (line.size() == n || line[n] == ' ') &&
            (argument.empty() || line.find(" " + argument + " ") != std::string::npos))
            pid = candidate;
    } while (pid == 0 && FindNextFileA(search, &found));
    FindClose(search);
    return pid;
}
void CountToolCpuFromHere() {}
/* The user and system time of every thread of a Unix process but those
   in except, to the nanosecond (schedstat's first field, where
   /proc/PID/stat and Wine's GetThreadTimes count 10 ms ticks); the threads
   counted go to *threads. */
static double ProcessCpuMs(int pid, const std::set<int>& except = std::set<int>(), std::set<int>* threads = nullptr)
{
    std::string dir = "Z:\\proc\\" + std::to_string(pid) + "\\task\\";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((dir + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return -1;
    double ns = 0;
    do {
        int tid = atoi(found.cFileName);
        if (tid <= 0 || except.count(tid)) continue;
        if (threads) threads->insert(tid);
        ns += atof(ProcText(dir + found.cFileName + "\\schedstat").c_str()); /* time on the CPU, ns */
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return ns / 1e6;
}
double ToolCpuMs()
{
    if (ToolUnixPid == 0) ToolUnixPid = FindUnixPid(ToolExe);
    if (ToolUnixPid == 0) return -1;
    return ProcessCpuMs(ToolUnixPid);
}
/* Z:\proc\self is the wineserver's, which opens the files: the driver is
   found by its Linux path, Z: being the root. */
static int DriverUnixPid()
{
    static int pid = -1;
    if (pid < 0) {
        char module[MAX_PATH] = "";
        GetModuleFileNameA(NULL, module, sizeof module);
        std::string path = module;
        pid = 0;
        if (path.compare(0, 3, "Z:\\") == 0) {
            path = path.substr(2);
            for (char& c : path)
                if (c == '\\') c = '/';
            /* Other copies of this driver may run beside it (a check's long
               rows): this one is given this copy of the tool. */
            pid = FindUnixPid(path, AppSource);
        }
    }
    return pid;
}
/* The driver's main thread, the one the rows run on, is its Unix process's
   first thread, whose id is the process's. */
double DriverCpuMs()
{
    int pid = DriverUnixPid();
    if (pid <= 0) return -1;
    std::string stat = ProcText("Z:\\proc\\" + std::to_string(pid) + "\\task\\" + std::to_string(pid) + "\\schedstat");
    return stat.empty() ? -1 : atof(stat.c_str()) / 1e6;
}
/* The driver's Linux threads at the mark, one for each of its Wine threads. */
static std::set<int> DriverThreadsBefore;
void CountDriverThreadsFromHere()
{
    DriverThreadsBefore.clear();
    int pid = DriverUnixPid();
    if (pid > 0) ProcessCpuMs(pid, std::set<int>(), &DriverThreadsBefore);
}
double DriverThreadsCpuMs()
{
    int pid = DriverUnixPid();
    return pid > 0 ? ProcessCpuMs(pid, DriverThreadsBefore) : -1;
}

/* ---- input ---- */

static HWND Item(int id)
{
    return GetDlgItem(Dialog, id);
}
HWND Control(int id)
{
    return Item(id);
}
long SendToDialog(UINT msg, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(Dialog, msg, wParam, lParam, SMTO_NORMAL, 10000, &answer)) return -1;
    return (long)answer;
}
/* A click on a disabled button reaches nothing: checked here, since BM_CLICK
   itself doesn't look at the style. */
void Press(int id)
{
    HWND button = Item(id);
    if (GetWindowLongA(button, GWL_STYLE) & WS_DISABLED) return;
    PostMessageA(button, BM_CLICK, 0, 0);
}
/* A user's scroll on the control itself: the key that makes the control take
   its own step and report the code (the trackbar and the scroll bar answer
   the same keys), then its release, which ends the scroll. A drag can't land
   every position on a channel a few hundred pixels wide, so the thumb codes
   are made as the control makes them while dragged: its thumb set where the
   drag leaves it, and the report posted from it, then the end of the drag. */
static UINT KeyFor(int code)
{
    switch (code) {
    case SB_LINEUP: return VK_UP; /* TB_LINEUP too, as are the rest */
    case SB_LINEDOWN: return VK_DOWN;
    case SB_PAGEUP: return VK_PRIOR;
    case SB_PAGEDOWN: return VK_NEXT;
    case SB_TOP: return VK_HOME;
    case SB_BOTTOM: return VK_END;
    }
    return 0;
}
void Scroll(int barId, int code, int position)
{
    HWND bar = Item(barId);
    bool slider = barId == ID_SPEED_SLIDER;
    UINT msg = slider ? WM_HSCROLL : WM_VSCROLL;
    int end = slider ? TB_ENDTRACK : SB_ENDSCROLL;
    if (UINT key = KeyFor(code)) {
        PostMessageA(bar, WM_KEYDOWN, key, 1);
        PostMessageA(bar, WM_KEYUP, key, 0xC0000001);
        return;
    }
    if (code == end) { /* a release with no step before it */
        PostMessageA(bar, WM_KEYUP, VK_END, 0xC0000001);
        return;
    }
    if (slider) SendMessageTimeoutA(bar, TBM_SETPOS, TRUE, position, SMTO_NORMAL, 10000, NULL);
    PostMessageA(Dialog, msg, MAKEWPARAM(code, position), (LPARAM)bar);
    PostMessageA(Dialog, msg, MAKEWPARAM(end, 0), (LPARAM)bar);
}
void PostToDialog(UINT msg, WPARAM wParam, LPARAM lParam)
{
    PostMessageA(Dialog, msg, wParam, lParam);
}

/* ---- reading ---- */

/* Another process's window: its text is read as kept, with no message. */
static std::u16string WideText(HWND window)
{
    WCHAR text[512] = L"";
    GetWindowTextW(window, text, sizeof text / sizeof text[0]);
    return Utf16(text);
}
std::u16string WideLabel(int id)
{
    return WideText(Item(id));
}
bool Enabled(int id)
{
    return (GetWindowLongA(Item(id), GWL_STYLE) & WS_DISABLED) == 0;
}
long Ask(int id, UINT msg)
{
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutA(Item(id), msg, 0, 0, SMTO_NORMAL, 10000, &answer)) return -1;
    return (long)answer;
}
bool Checked(int id)
{
    return Ask(id, BM_GETCHECK) == BST_CHECKED;
}
int SliderPos()
{
    return (int)Ask(ID_SPEED_SLIDER, TBM_GETPOS);
}
RECT DialogRect()
{
    return WindowRect(Dialog);
}
void MoveDialog(int x, int y)
{
    RECT r = DialogRect();
    MoveWindow(Dialog, x, y, r.right - r.left, r.bottom - r.top, TRUE);
    WaitFor(
        [x, y] {
            RECT now = DialogRect();
            return now.left == x && now.top == y;
        },
        5000);
}

/* ---- pets ---- */

static std::vector<DWORD> PetPids()
{
    std::vector<DWORD> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (lstrcmpiA(pe.szExeFile, "kelopet.exe") == 0) out.push_back(pe.th32ProcessID);
    CloseHandle(snap);
    return out;
}
int PetProcesses()
{
    return (int)PetPids().size();
}
/* Every stand-in marks its start under its options key, which each row
   begins without. */
int PetsLaunched()
{
    return (int)PetStarts().size();
}
static void Terminate(DWORD pid)
{
    HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
    if (!process) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}
void KillAllPets()
{
    for (DWORD pid : PetPids()) Terminate(pid);
    WaitFor([] { return Pets().empty(); }, 2000);
}

/* ---- time ---- */

double Now()
{
    static LARGE_INTEGER frequency;
    if (frequency.QuadPart == 0) QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)now.QuadPart * 1000.0 / (double)frequency.QuadPart;
}
/* Asks the condition every stepMs until it holds or ms have passed. */
static bool PollFor(const std::function<bool()>& condition, DWORD ms, DWORD stepMs)
{
    double end = Now() + ms;
    for (;;) {
        if (condition()) return true;
        if (Now() >= end) return false;
        Sleep(stepMs);
    }
}
bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    return PollFor(condition, ms, 5);
}
bool WaitForClosely(const std::function<bool()>& condition, DWORD ms)
{
    return PollFor(condition, ms, 1);
}
void Pass(DWORD ms)
{
    Sleep(ms);
}

/* ---- host-only controls ---- */

bool OnWine()
{
    return true;
}
bool ShiftCalendar(int)
{
    return false;
}
bool FailCreateThread()
{
    return false;
}
bool FailTerminateProcess()
{
    return false;
}
bool ToolInMissingFolder()
{
    return false;
}
bool HostDesktopSize(int, int)
{
    return false;
}

/* ---- the dialog as built ---- */

static WindowFacts Facts(HWND window)
{
    WindowFacts f = {GetDlgCtrlID(window), "", "", WideText(window), 0, 0, {0, 0, 0, 0}, false};
    char text[512] = "";
    GetClassNameA(window, text, sizeof text);
    f.cls = text;
    text[0] = '\0';
    GetWindowTextA(window, text, sizeof text);
    f.text = text;
    f.style = (DWORD)GetWindowLongA(window, GWL_STYLE);
    f.exStyle = (DWORD)GetWindowLongA(window, GWL_EXSTYLE);
    return f;
}

WindowFacts DialogFacts()
{
    WindowFacts f = Facts(Dialog);
    f.id = 0;
    GetClientRect(Dialog, &f.rect);
    return f;
}

/* Children in creation order: the dialog manager adds each below the last. */
std::vector<WindowFacts> DialogChildren()
{
    std::vector<WindowFacts> out;
    for (HWND child = GetWindow(Dialog, GW_CHILD); child != NULL; child = GetWindow(child, GW_HWNDNEXT)) {
        WindowFacts f = Facts(child);
        GetWindowRect(child, &f.rect);
        MapWindowPoints(NULL, Dialog, (POINT*)&f.rect, 2);
        f.byId = GetDlgItem(Dialog, f.id) == child;
        out.push_back(f);
    }
    return out;
}

/* MapDialogRect answers only in the dialog's own process under Wine; from
   outside, the base units are the template font's, as the dialog manager
   takes them: the average width of the 52 letters and the font's height.
   Origin and size are converted apart, each rounded. */
RECT FromDialogUnits(int x, int y, int cx, int cy)
{
    RECT r = {x, y, cx, cy};
    if (MapDialogRect(Dialog, &r)) return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
    HDC dc = GetDC(NULL);
    int pixels = MulDiv(9, GetDeviceCaps(dc, LOGPIXELSY), 72);
    /* "ＭＳ Ｐゴシック" */
    HFONT font = CreateFontA(-pixels, 0, 0, 0, FW_DONTCARE, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                             "\x82\x6C\x82\x72 \x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E");
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    SIZE size;
    GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(NULL, dc);
    int bx = (size.cx / 26 + 1) / 2, by = tm.tmHeight;
    int left = MulDiv(x, bx, 4), top = MulDiv(y, by, 8);
    return RECT{left, top, left + MulDiv(cx, bx, 4), top + MulDiv(cy, by, 8)};
}

std::string DialogTemplate()
{
    std::string out;
    HMODULE tool = LoadLibraryExA(ToolExe.c_str(), NULL, LOAD_LIBRARY_AS_DATAFILE);
    if (!tool) return out;
    HRSRC found = FindResourceA(tool, MAKEINTRESOURCEA(ID_DIALOG), (LPCSTR)RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(tool, found) : NULL;
    const char* bytes = loaded ? (const char*)LockResource(loaded) : NULL;
    if (bytes) out.assign(bytes, SizeofResource(tool, found));
    FreeLibrary(tool);
    return out;
}

/* This check runs from build/win32/drivers/. */
std::string TestData(const char* name)
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    std::string path = FolderOf(self) + "..\\..\\..\\tests\\data\\" + name;
    return FileBytes(path);
}
bool StartTimeline()
{
    return false;
}
std::vector<Moment> TimelineMoments()
{
    return std::vector<Moment>();
}
