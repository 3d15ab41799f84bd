/* What both backends share: the steps built on the driving interface
   alone. */
#include "tests/scenarios/scenario.h"

#include <string.h>

#include <atomic>

#include "tools/kelopet/kelopet.h"

static UINT TableAnsiCodePage = 932;
UINT CheckAnsiCodePage()
{
    return TableAnsiCodePage;
}
bool SetCheckAnsiCodePage(UINT codePage)
{
    TableAnsiCodePage = codePage;
    return true;
}

void StoreAll(const SixKeys& k)
{
    StoreSetting(SJIS_KEY_POSITION_X, k.x);
    StoreSetting(SJIS_KEY_POSITION_Y, k.y);
    StoreSetting(SJIS_KEY_RESTART_MINUTES, k.minutes);
    StoreSetting(SJIS_KEY_RESTART_ENABLED, k.enabled);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, k.speed);
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, k.count);
}

bool Running()
{
    return !Enabled(ID_START);
}

std::string RectText(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}

bool OnTheDesktop(int width, int height)
{
    RECT d = DesktopArea();
    return Check("desktop area", RectText(RECT{0, 0, width, height}), RectText(d));
}

/* Both buttons: the update greys one before it enables the other, and a press
   on the second in between would be refused. */
bool RunShown(bool running, DWORD ms)
{
    return WaitFor([running] { return Enabled(ID_START) != running && Enabled(ID_STOP) == running; }, ms);
}

bool AllPainted(size_t n, DWORD ms)
{
    return WaitFor(
        [n] {
            std::vector<HWND> pets = Pets();
            if (pets.size() != n) return false;
            for (HWND pet : pets)
                if (Paints(pet) <= 0) return false;
            return true;
        },
        ms);
}

/* Two clicks on the check box, which the routing ignores, each seen to take
   effect: everything given before them has been handled by then. */
bool Settle()
{
    for (int i = 0; i < 2; ++i) {
        bool before = Checked(ID_RESTART_CHECK);
        Press(ID_RESTART_CHECK);
        if (!WaitFor([before] { return Checked(ID_RESTART_CHECK) != before; }, 60000)) {
            Failure("the dialog handles input", "the check box toggled", "no change within 60 s");
            return false;
        }
    }
    return true;
}

/* ---- plain Win32 reads and moves, the same from either side ---- */

/* The key's messages go to the control itself, where the focus would send
   them: a repeat count of 1, and the key up marked as released. */
void PressKeyOn(HWND control, UINT vk)
{
    PostMessageA(control, WM_KEYDOWN, vk, 1);
    PostMessageA(control, WM_KEYUP, vk, (LPARAM)0xC0000001u);
}
void PressKey(int id, UINT vk)
{
    PressKeyOn(Control(id), vk);
}

DWORD Style(int id)
{
    return (DWORD)GetWindowLongA(Control(id), GWL_STYLE);
}

std::string InCodePage932(const std::u16string& text)
{
    std::basic_string<WCHAR> wide(text.begin(), text.end());
    int n = WideCharToMultiByte(932, 0, wide.c_str(), (int)wide.size(), NULL, 0, NULL, NULL);
    std::string out(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) WideCharToMultiByte(932, 0, wide.c_str(), (int)wide.size(), &out[0], n, NULL, NULL);
    return out;
}

std::string Label(int id)
{
    return InCodePage932(WideLabel(id));
}

/* The tool's keys are Shift-JIS bytes, which the file holds as the ANSI
   calls write them: through the ANSI code page, which on a system whose code
   page is not 932 gives other characters but the same bytes. The file is
   reached by its wide path, which names any folder. */
static std::basic_string<WCHAR> WideAnsi(const char* text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, NULL, 0);
    std::basic_string<WCHAR> out(n > 0 ? (size_t)n : 1, 0);
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(out.size() - 1);
    return out;
}

void StoreSetting(const char* key, int value)
{
    if (!WritePrivateProfileStructW(WideAnsi("Pellimora").c_str(), WideAnsi(key).c_str(), &value, 4,
                                    SettingsPath().c_str()))
        Failure(std::string("storing ") + key, "written", "refused");
}

int Stored(const char* key, int fallback)
{
    int value = 0;
    return GetPrivateProfileStructW(WideAnsi("Pellimora").c_str(), WideAnsi(key).c_str(), &value, 4,
                                    SettingsPath().c_str())
               ? value
               : fallback;
}

static bool IsFolder(const std::basic_string<WCHAR>& path)
{
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

/* A folder opens as no file, so it reads as "". */
std::string BytesAt(const std::basic_string<WCHAR>& path)
{
    std::string out;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (f == INVALID_HANDLE_VALUE) return out;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(f, chunk, sizeof chunk, &n, NULL) && n > 0) out.append(chunk, n);
    CloseHandle(f);
    return out;
}
std::string SettingsBytes()
{
    return BytesAt(SettingsPath());
}

void WriteBytesAt(const std::basic_string<WCHAR>& path, const std::string& bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD n = 0;
    if (f == INVALID_HANDLE_VALUE || !WriteFile(f, bytes.data(), (DWORD)bytes.size(), &n, NULL) || n != bytes.size())
        Failure("writing a file", "written", "refused");
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
}
void WriteSettingsBytes(const std::string& bytes)
{
    WriteBytesAt(SettingsPath(), bytes);
}

bool MakeSettingsPathAFolder()
{
    return CreateDirectoryW(SettingsPath().c_str(), NULL) != 0;
}
bool SettingsPathIsAFolder()
{
    return IsFolder(SettingsPath());
}
/* The host's paths part folders with '/', Windows' with '\'. */
bool SettingsFolderExists()
{
    std::basic_string<WCHAR> path = SettingsPath();
    size_t slash = path.find_last_of(WideAnsi("\\/"));
    return slash != std::basic_string<WCHAR>::npos && IsFolder(path.substr(0, slash));
}

/* The lock is a mutex named "KeloFastForward.Settings." and eight upper-case
   hex digits: FNV-1a (32 bits) over the settings file's path, each unit with
   its ASCII letters folded to lower case. The rows' paths are ASCII, the same
   in the wide form as in the tool's ANSI one. */
static HANDLE HeldLock;

static std::string SettingsLockName()
{
    DWORD hash = 2166136261u;
    for (WCHAR unit : SettingsPath()) {
        unsigned u = unit;
        if (u >= 'A' && u <= 'Z') u = u - 'A' + 'a';
        hash = (hash ^ u) * 16777619u;
    }
    char name[64];
    snprintf(name, sizeof name, "KeloFastForward.Settings.%08lX", (unsigned long)hash);
    return name;
}

bool HoldSettingsLock()
{
    HeldLock = CreateMutexA(NULL, TRUE, SettingsLockName().c_str());
    return HeldLock != NULL && GetLastError() != ERROR_ALREADY_EXISTS;
}

/* The thread takes the lock through the row's handle, which keeps the mutex
   alive after the thread has ended. */
static std::atomic<bool> TookTheLock;
static DWORD WINAPI TakeAndEnd(LPVOID lock)
{
    TookTheLock = WaitForSingleObject((HANDLE)lock, 0) == WAIT_OBJECT_0;
    return 0;
}
bool AbandonSettingsLock()
{
    HeldLock = CreateMutexA(NULL, FALSE, SettingsLockName().c_str());
    if (!HeldLock) return false;
    TookTheLock = false;
    HANDLE thread = CreateThread(NULL, 0, TakeAndEnd, HeldLock, 0, NULL);
    if (!thread) return false;
    bool ended = WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
    CloseHandle(thread);
    return ended && TookTheLock;
}

bool SettingsLockFree()
{
    HANDLE lock = CreateMutexA(NULL, FALSE, SettingsLockName().c_str());
    DWORD taken = lock ? WaitForSingleObject(lock, 0) : WAIT_FAILED;
    if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) ReleaseMutex(lock);
    if (lock) CloseHandle(lock);
    return taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED;
}

/* Look-alikes made on the driving side's thread, outside the pets'
   processes, with their classes, taken down as the row ends. */
static std::vector<std::pair<HWND, std::string>> Made;
/* The processes StartByHand started, by id, ended as the row ends. */
static std::vector<std::pair<DWORD, HANDLE>> ByHand;

bool MakeWindow(const char* className, const char* title)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = className;
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, className, title, WS_POPUP, 0, 0, 50, 50, NULL, NULL, wc.hInstance, NULL);
    if (window) Made.push_back({window, className});
    return window != NULL;
}

void EndScenarioRow()
{
    for (auto& held : ByHand) {
        if (WaitForSingleObject(held.second, 0) == WAIT_TIMEOUT) TerminateProcess(held.second, 1);
        WaitForSingleObject(held.second, 5000);
        CloseHandle(held.second);
    }
    ByHand.clear();
    if (HeldLock) {
        ReleaseMutex(HeldLock); /* refused where a thread that ended had it */
        CloseHandle(HeldLock);
        HeldLock = NULL;
    }
    for (auto& made : Made) {
        DestroyWindow(made.first);
        UnregisterClassA(made.second.c_str(), GetModuleHandleA(NULL));
    }
    Made.clear();
}

void KillPet(HWND pet)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(pet, &pid);
    HANDLE process = pid ? OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid) : NULL;
    if (!process) return;
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
}

/* The pet program's window, as the tool is to find it. */
#define PET_CLASS "clasdesktop"
#define PET_TITLE "kelopet"

static BOOL CALLBACK ListPet(HWND window, LPARAM list)
{
    char name[64] = "";
    if (GetClassNameA(window, name, sizeof name) == 0 || lstrcmpA(name, PET_CLASS) != 0) return TRUE;
    if (GetWindowTextA(window, name, sizeof name) == 0 || lstrcmpA(name, PET_TITLE) != 0) return TRUE;
    ((std::vector<HWND>*)list)->push_back(window);
    return TRUE;
}

std::vector<HWND> Pets()
{
    std::vector<HWND> list;
    EnumWindows(ListPet, (LPARAM)&list);
    return list;
}

long Paints(HWND pet)
{
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return -1;
    return (long)n;
}

bool PaintsStall(HWND pet, DWORD ms)
{
    long seen = Paints(pet);
    double since = Now();
    return WaitFor(
        [&] {
            long now = Paints(pet);
            if (now != seen) {
                seen = now;
                since = Now();
            }
            return Now() - since > 1000;
        },
        ms);
}

bool APetRunsByHand()
{
    return Require(StartPetByHand() && WaitFor([] { return Pets().size() == 1; }, 10000), "a pet started by hand");
}

bool PetHung(HWND pet)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(pet, &pid);
    return pid != 0 && KeloPetIsHung(pid);
}

RECT WindowRect(HWND window)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(window, &r);
    return r;
}

void MoveWindowTo(HWND window, int x, int y, int width, int height)
{
    MoveWindow(window, x, y, width, height, TRUE);
}

RECT DesktopArea()
{
    RECT r = {0, 0, 0, 0};
    GetClientRect(GetDesktopWindow(), &r);
    return r;
}

static bool Launch(const std::string& exe, PROCESS_INFORMATION* info)
{
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    memset(info, 0, sizeof *info);
    if (!CreateProcessA(exe.c_str(), NULL, NULL, NULL, FALSE, 0, NULL, NULL, &startup, info)) return false;
    CloseHandle(info->hThread);
    return true;
}

bool StartPetByHand()
{
    PROCESS_INFORMATION info;
    if (!Launch(StandInFolder() + "kelopet.exe", &info)) return false;
    CloseHandle(info.hProcess);
    return true;
}

DWORD StartByHand(const std::string& exe)
{
    PROCESS_INFORMATION info;
    if (!Launch(exe, &info)) return 0;
    ByHand.push_back({info.dwProcessId, info.hProcess});
    return info.dwProcessId;
}

bool ProcessRuns(DWORD pid)
{
    for (auto& held : ByHand)
        if (held.first == pid) return WaitForSingleObject(held.second, 0) == WAIT_TIMEOUT;
    return false;
}

HWND WindowOf(DWORD pid)
{
    for (HWND pet : Pets()) {
        DWORD owner = 0;
        GetWindowThreadProcessId(pet, &owner);
        if (owner == pid) return pet;
    }
    return NULL;
}
