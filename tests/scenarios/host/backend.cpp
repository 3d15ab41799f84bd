/* The host backend: the program runs in this process on our Win32 layer, on
   its exact clock, driven through the layer's test controls. Each row is
   its own ctest process (the program's control caches and paths live for the
   process), set up by BeginHostRow and taken down by EndHostRow. */
#include "tests/scenarios/host/backend.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iconv.h>
#include <set>

#include "platform/host/testctl.h"
#include "app/app.h"
#include "res/app_res.h"
#include "tests/scenarios/scenario.h"
#include "tools/kelopet/kelopet.h"

/* Where the stand-in is installed, and the tool's current directory, where a
   bare "kelopet.exe" is looked for. */
#define HOST_PET_DIR "D:\\Pets\\"
#define HOST_BARE_EXE "C:\\Work\\kelopet.exe"

static std::string Folder, File;
static HWND Dialog;
static HANDLE Holder = INVALID_HANDLE_VALUE; /* the settings file held open */
static std::vector<std::string> Deep;        /* folders made for the tool, outermost first */
static std::vector<std::string> Beside;      /* files a row may have made beside them */
static std::set<long> TasksBefore;           /* this process's threads before the tool's newest ones */
static bool InRealTime;

void BeginHostWorld()
{
    hostctl::Reset();
    hostctl::RegisterProgram(HOST_PET_DIR "kelopet.exe", KeloPetMain);
    Dialog = nullptr;
    InRealTime = false;
}

void BeginHostRow()
{
    BeginHostWorld();
    char pattern[] = "/tmp/kff-row-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
    File = Folder + "/KeloFastForward.dat";
    hostctl::SetModuleFileName((Folder + "/KeloFastForward.exe").c_str());
    hostctl::SetRegistryString("Software\\Quorel\\KELO", "Path", HOST_PET_DIR);
}

HWND HostDialog()
{
    return Dialog;
}
std::string HostSettingsPath()
{
    return File;
}
std::string HostFolder()
{
    return Folder;
}

void EndHostRow()
{
    if (hostctl::ProgramRunning()) {
        if (Dialog) hostctl::CloseByUser(Dialog);
        hostctl::WaitForProgramExit(30000);
    }
    EndScenarioRow();
    if (Holder != INVALID_HANDLE_VALUE) CloseHandle(Holder);
    Holder = INVALID_HANDLE_VALUE;
    hostctl::Reset();
    rmdir(File.c_str());
    remove(File.c_str());
    for (size_t i = Deep.size(); i-- > 0;) rmdir(Deep[i].c_str());
    Deep.clear();
    for (const std::string& file : Beside) remove(file.c_str());
    Beside.clear();
    rmdir(Folder.c_str());
}

void Failure(const std::string& what, const std::string& expected, const std::string& actual)
{
    ADD_FAILURE() << CurrentRow() << ": " << what << ": expected " << expected << ", got " << actual;
}
void Skip(const std::string& why)
{
    GTEST_SKIP() << CurrentRow() << ": " << why;
}
void Note(const std::string& text)
{
    std::printf("[%s] %s\n", CurrentRow().c_str(), text.c_str());
}
/* The test that runs: Scenario.Row for a scenario, Suite.Test for a host test. */
const std::string& CurrentRow()
{
    static std::string name;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    name = test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
    return name;
}

/* ---- the world before the tool starts ---- */

/* The layer's file system names files in UTF-8, as Linux does: the row's
   paths are kept so, and reach the file calls in their wide form, which
   names any of them. */
static std::string Converted(const char* to, const char* from, const std::string& in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return std::string();
    std::string out(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = &out[0];
    size_t ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}
static std::u16string Wide(const std::string& utf8)
{
    std::string bytes = Converted("UTF-16LE", "UTF-8", utf8);
    return std::u16string((const char16_t*)bytes.data(), bytes.size() / 2);
}

std::basic_string<WCHAR> SettingsPath()
{
    return Wide(File);
}
/* Held open with read sharing only, as the Wine backend holds it: others
   may read the file but not write it. */
bool HoldSettingsReadOnly()
{
    Holder = CreateFileW(Wide(File).c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    return Holder != INVALID_HANDLE_VALUE;
}

void SetPetPath(DWORD type, const std::string& bytes)
{
    hostctl::SetRegistryValue("Software\\Quorel\\KELO", "Path", type, bytes);
}
std::string StandInFolder()
{
    return HOST_PET_DIR;
}
void PlaceStandInBesideTool()
{
    hostctl::RegisterProgram(HOST_BARE_EXE, KeloPetMain);
}
std::string StandInNamed(const std::string& fileName)
{
    std::string path = "D:\\Others\\" + fileName;
    hostctl::RegisterProgram(path.c_str(), KeloPetMain);
    return path;
}
void SetStandIn(const char* option, DWORD value)
{
    hostctl::SetRegistryDword(KELOPET_OPTIONS_KEY, option, value);
}
void UseMenuProbe() {}
bool PlaceToolInDeepFolder(const std::string& level, size_t bytes)
{
    /* The bytes count in code page 932, as the tool's ANSI path has them. */
    std::string dir = Folder, named = Converted("UTF-8", "CP932", level);
    for (int n = 0, ansi = (int)Folder.size(); (size_t)ansi < bytes; ++n) {
        ansi += (int)(1 + level.size() + std::to_string(n).size());
        dir += "/" + named + std::to_string(n);
        if (mkdir(dir.c_str(), 0755) != 0) return false;
        Deep.push_back(dir);
    }
    hostctl::SetModuleFileName((dir + "/KeloFastForward.exe").c_str());
    File = dir + "/KeloFastForward.dat";
    return true;
}

bool PlaceToolInFolderNamed(const std::string& utf8, const std::string& exeName, const std::string& datName)
{
    std::string dir = Folder + "/" + utf8;
    if (mkdir(dir.c_str(), 0755) != 0) return false;
    Deep.push_back(dir);
    hostctl::SetModuleFileName((dir + "/" + exeName).c_str());
    File = dir + "/" + datName;
    return true;
}
std::basic_string<WCHAR> BesideToolFolder(const std::string& utf8)
{
    Beside.push_back(Folder + "/" + utf8);
    return Wide(Beside.back());
}

bool UseAnsiCodePage(UINT codePage)
{
    hostctl::SetAnsiCodePage(codePage);
    return true;
}

void RealTimeOnHost()
{
    hostctl::UseRealTime();
    InRealTime = true;
}
bool RealTime()
{
    return InRealTime;
}

/* ---- the tool ---- */

/* The Linux threads of this process. */
static std::set<long> Tasks()
{
    std::set<long> tids;
    DIR* d = opendir("/proc/self/task");
    if (!d) return tids;
    while (dirent* e = readdir(d))
        if (atol(e->d_name) > 0) tids.insert(atol(e->d_name));
    closedir(d);
    return tids;
}

static double StartUp = -1;
static std::set<long> ToolStartTasks; /* the tool's threads as its dialog showed: its dialog's */
bool StartTool()
{
    double t0 = Now();
    std::set<long> before = Tasks();
    hostctl::StartProgram(WinMain, kAppResources, kAppResourcesSize);
    Dialog = hostctl::WaitForDialog();
    StartUp = Dialog ? Now() - t0 : -1;
    TasksBefore = Tasks();
    ToolStartTasks.clear();
    for (long tid : TasksBefore)
        if (!before.count(tid)) ToolStartTasks.insert(tid);
    return Require(Dialog != nullptr, "the dialog shows");
}
double StartUpMs()
{
    return StartUp;
}
double SettingsWrittenAt()
{
    return -1;
}
int CloseTool(DWORD ms)
{
    hostctl::CloseByUser(Dialog);
    int code = hostctl::WaitForProgramExit(ms);
    /* The layer ends a killed thread at its next platform call: a late worker
       goes with the process. */
    if (code != -1 && !hostctl::WaitUntil([] { return hostctl::ProgramThreadCount() == 0; }, 2000)) code = -2;
    if (code != -1) Dialog = nullptr;
    return code;
}
static double EndSessionSent = -1;
int EndSession(DWORD ms)
{
    if (SendMessageA(Dialog, WM_QUERYENDSESSION, 0, 0) == 0) Failure("WM_QUERYENDSESSION", "agreed", "refused");
    EndSessionSent = Now();
    SendMessageA(Dialog, WM_ENDSESSION, TRUE, 0);
    int code = hostctl::WaitForProgramExit(ms);
    if (code != -1) Dialog = nullptr;
    return code;
}
double EndSessionSentAt()
{
    return EndSessionSent;
}

/* On a thread of the layer's, which the exact clock counts from its start. */
static DWORD WINAPI SendSessionEnd(LPVOID dialog)
{
    if (SendMessageA((HWND)dialog, WM_QUERYENDSESSION, 0, 0) == 0) Failure("WM_QUERYENDSESSION", "agreed", "refused");
    SendMessageA((HWND)dialog, WM_ENDSESSION, TRUE, 0);
    return 0;
}

bool WatchSessionEnd(const std::function<bool()>& watch, int* exitCode, DWORD ms)
{
    DWORD id = 0;
    HANDLE ender = CreateThread(NULL, 0, SendSessionEnd, Dialog, 0, &id);
    bool held = false;
    hostctl::WaitUntil(
        [&] {
            if (!hostctl::ProgramRunning()) return true;
            held = watch() && hostctl::ProgramRunning();
            return held;
        },
        ms);
    *exitCode = hostctl::WaitForProgramExit(ms);
    WaitForSingleObject(ender, INFINITE);
    CloseHandle(ender);
    if (*exitCode != -1) Dialog = nullptr;
    return held;
}
HWND StartSecondCopy()
{
    return NULL;
}
int CloseSecondCopy(DWORD)
{
    return -1;
}
void EndSessionForBoth(int* first, int* second, DWORD)
{
    *first = *second = -1;
}
int ToolEnds(DWORD ms)
{
    int code = hostctl::WaitForProgramExit(ms);
    if (code != -1) Dialog = nullptr;
    return code;
}

void KillTool()
{
    Dialog = nullptr;
    hostctl::Reset();
}
int ToolThreads()
{
    return hostctl::ProgramThreadCount();
}
int ToolHandles()
{
    return hostctl::ProgramHandleCount();
}
std::string ToolHandleKinds()
{
    return std::string();
}
/* From each thread's schedstat, whose first field is its time on the CPU in ns. */
void CountToolCpuFromHere()
{
    TasksBefore = Tasks();
}
/* The threads of this process that were not there before. */
/* A thread's time on the CPU in ns; 0 once it has ended. */
static double ThreadCpuNs(long tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    double used = 0;
    if (fscanf(f, "%lf", &used) != 1) used = 0;
    fclose(f);
    return used;
}
static double CpuMsOfThreadsSince(const std::set<long>& before)
{
    double ns = 0;
    for (long tid : Tasks())
        if (!before.count(tid)) ns += ThreadCpuNs(tid);
    return ns / 1e6;
}
/* The tool's dialog thread, and the threads started since the mark. */
double ToolCpuMs()
{
    double ns = 0;
    for (long tid : ToolStartTasks) ns += ThreadCpuNs(tid);
    return ns / 1e6 + CpuMsOfThreadsSince(TasksBefore);
}
/* The driver's threads share the process with the tool's and the pets':
   those started since the mark, while the run is stopped. */
static std::set<long> DriverTasksBefore;
void CountDriverThreadsFromHere()
{
    DriverTasksBefore = Tasks();
}
double DriverThreadsCpuMs()
{
    return CpuMsOfThreadsSince(DriverTasksBefore);
}

double DriverCpuMs()
{
    timespec t;
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return -1;
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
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
    return (long)SendMessageA(Dialog, msg, wParam, lParam);
}
void Press(int id)
{
    hostctl::Click(Item(id));
}
void PickMenu(UINT id)
{
    hostctl::PickSystemMenu(Dialog, id);
}
/* Alt+Space, and the dialog's thread in a menu's loop, as the Wine backend
   asks of Windows. */
void OpenSystemMenu()
{
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
}
bool SystemMenuOpen()
{
    GUITHREADINFO gui;
    memset(&gui, 0, sizeof gui);
    gui.cbSize = sizeof gui;
    return GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, NULL), &gui) && (gui.flags & GUI_INMENUMODE) != 0;
}
/* The move loop a drag of the caption runs, started as the Wine backend
   starts it, and seen as the Wine backend asks of Windows. */
void StartDrag()
{
    PostMessageA(Dialog, WM_SYSCOMMAND, SC_MOVE, 0);
}
bool Dragging()
{
    GUITHREADINFO gui;
    memset(&gui, 0, sizeof gui);
    gui.cbSize = sizeof gui;
    return GetGUIThreadInfo(GetWindowThreadProcessId(Dialog, NULL), &gui) && (gui.flags & GUI_INMOVESIZE) != 0;
}
void Scroll(int barId, int code, int position)
{
    if (barId == ID_SPEED_SLIDER) hostctl::ScrollTrackbar(Item(barId), code, position);
    else hostctl::ScrollBarArrow(Item(barId), code);
}
void PostToDialog(UINT msg, WPARAM wParam, LPARAM lParam)
{
    PostMessageA(Dialog, msg, wParam, lParam);
}

/* ---- reading ---- */

/* Read as kept, with no send: the test's thread is in the tool's process. */
std::u16string WideLabel(int id)
{
    return hostctl::TextW(Item(id));
}
bool Enabled(int id)
{
    return hostctl::Enabled(Item(id));
}
UINT MenuEntryState(UINT id)
{
    UINT state = GetMenuState(GetSystemMenu(Dialog, FALSE), id, MF_BYCOMMAND);
    return state == (UINT)-1 ? 0xFFFF : state & (MF_GRAYED | MF_DISABLED);
}
int MenuCommandsReceived()
{
    return -1;
}
int RestartBoxQuestions()
{
    return -1;
}
static std::vector<MenuItem> ReadMenu(HMENU menu)
{
    std::vector<MenuItem> out;
    for (int i = 0; menu && i < GetMenuItemCount(menu); i++) {
        WCHAR text[128] = {0};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text / sizeof text[0] - 1;
        GetMenuItemInfoW(menu, (UINT)i, TRUE, &info);
        std::u16string wide(text);
        out.push_back(MenuItem{GetMenuItemID(menu, i), info.wID, info.fType, info.fState, info.hSubMenu != NULL,
                               InCodePage932(wide), wide});
    }
    return out;
}
std::vector<MenuItem> SystemMenu()
{
    return ReadMenu(GetSystemMenu(Dialog, FALSE));
}
std::vector<MenuItem> SystemMenuPopup()
{
    HMENU menu = GetSystemMenu(Dialog, FALSE);
    for (int i = 0; menu && i < GetMenuItemCount(menu); i++)
        if (HMENU sub = GetSubMenu(menu, i)) return ReadMenu(sub);
    return {};
}
/* The layer gives every window of the dialog's style the same system menu. */
std::vector<MenuItem> PlatformSystemMenu()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "KffFreshMenu";
    RegisterClassA(&wc);
    HWND fresh = CreateWindowExA(0, "KffFreshMenu", "", (DWORD)GetWindowLongA(Dialog, GWL_STYLE) & ~WS_VISIBLE, 0, 0,
                                 100, 100, NULL, NULL, NULL, NULL);
    std::vector<MenuItem> out = ReadMenu(GetSystemMenu(fresh, FALSE));
    DestroyWindow(fresh);
    return out;
}
bool Checked(int id)
{
    return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
long Ask(int id, UINT msg)
{
    return (long)SendMessageA(Item(id), msg, 0, 0);
}
int SliderPos()
{
    return (int)SendMessageA(Item(ID_SPEED_SLIDER), TBM_GETPOS, 0, 0);
}
RECT DialogRect()
{
    return WindowRect(Dialog);
}
void MoveDialog(int x, int y)
{
    RECT r = DialogRect();
    MoveWindow(Dialog, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}

/* ---- pets ---- */

int PetProcesses()
{
    return (int)hostctl::LiveProcesses().size();
}
void KillAllPets()
{
    for (DWORD pid : hostctl::LiveProcesses()) hostctl::KillProcess(pid);
}

/* ---- time ---- */

bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    return hostctl::WaitUntil(condition, ms);
}
/* WaitUntil looks at every change already, at the moment it is made. */
bool WaitForClosely(const std::function<bool()>& condition, DWORD ms)
{
    return hostctl::WaitUntil(condition, ms);
}
void Pass(DWORD ms)
{
    hostctl::SleepSim(ms);
}
double Now()
{
    return hostctl::ExactNowMs();
}

/* ---- host-only controls ---- */

bool OnWine()
{
    return false;
}

bool ShiftCalendar(int seconds)
{
    hostctl::ShiftCalendar(seconds);
    return true;
}
bool FailCreateThread()
{
    hostctl::FailCreateThread(true);
    return true;
}
bool FailTerminateProcess()
{
    hostctl::FailTerminateProcess(true);
    return true;
}
int PetsLaunched()
{
    return hostctl::ProcessesStarted();
}
bool ToolInMissingFolder()
{
    std::string gone = Folder + "/gone";
    hostctl::SetModuleFileName((gone + "/KeloFastForward.exe").c_str());
    File = gone + "/KeloFastForward.dat";
    return true;
}
bool HostDesktopSize(int width, int height)
{
    hostctl::SetDesktopSize(width, height);
    return true;
}

/* ---- the dialog as built ---- */

WindowFacts DialogFacts()
{
    WindowFacts f = {0, "", hostctl::Text(Dialog), hostctl::TextW(Dialog), 0, 0, {0, 0, 0, 0}, false};
    char cls[64] = "";
    GetClassNameA(Dialog, cls, sizeof cls);
    f.cls = cls;
    f.style = (DWORD)GetWindowLongA(Dialog, GWL_STYLE);
    f.exStyle = (DWORD)GetWindowLongA(Dialog, GWL_EXSTYLE);
    GetClientRect(Dialog, &f.rect);
    return f;
}

static BOOL CALLBACK ListChild(HWND child, LPARAM list)
{
    ((std::vector<HWND>*)list)->push_back(child);
    return TRUE;
}

std::vector<WindowFacts> DialogChildren()
{
    std::vector<HWND> children;
    EnumChildWindows(Dialog, ListChild, (LPARAM)&children);
    std::vector<WindowFacts> out;
    for (HWND child : children) {
        WindowFacts f = {GetDlgCtrlID(child), "",   hostctl::Text(child), hostctl::TextW(child), 0, 0,
                         {0, 0, 0, 0},        false};
        char cls[64] = "";
        GetClassNameA(child, cls, sizeof cls);
        f.cls = cls;
        f.style = (DWORD)GetWindowLongA(child, GWL_STYLE);
        f.exStyle = (DWORD)GetWindowLongA(child, GWL_EXSTYLE);
        f.rect = WindowRect(child);
        MapWindowPoints(NULL, Dialog, (POINT*)&f.rect, 2);
        f.byId = GetDlgItem(Dialog, f.id) == child;
        out.push_back(f);
    }
    return out;
}

/* Origin and size converted apart, as the dialog manager converts them. */
RECT FromDialogUnits(int x, int y, int cx, int cy)
{
    RECT r = {x, y, cx, cy};
    MapDialogRect(Dialog, &r);
    return RECT{r.left, r.top, r.left + r.right, r.top + r.bottom};
}

/* The .res file the layer builds dialogs from: entries of a data size, a
   header size, then type and name as ordinals (0xFFFF, n) or UTF-16 names. */

static uint32_t Le(const unsigned char* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}
static int Ordinal(const unsigned char* p, size_t* skip)
{
    if (Le(p, 2) == 0xFFFF) {
        *skip = 4;
        return (int)Le(p + 2, 2);
    }
    size_t n = 0;
    while (Le(p + n, 2)) n += 2;
    *skip = n + 2;
    return -1;
}

std::string DialogTemplate()
{
    for (size_t off = 0; off + 8 <= kAppResourcesSize;) {
        const unsigned char* e = kAppResources + off;
        uint32_t dataSize = Le(e, 4), headerSize = Le(e + 4, 4);
        if (headerSize < 8 || off + headerSize + dataSize > kAppResourcesSize) break;
        size_t skip;
        int type = Ordinal(e + 8, &skip);
        int name = Ordinal(e + 8 + skip, &skip);
        if (type == 5 /* RT_DIALOG */ && name == ID_DIALOG) return std::string((const char*)e + headerSize, dataSize);
        off = (off + headerSize + dataSize + 3) & ~(size_t)3;
    }
    return std::string();
}

std::string TestData(const char* name)
{
    std::string here = __FILE__; /* tests/scenarios/host/backend.cpp */
    std::string dir = here.substr(0, here.rfind('/'));
    dir = dir.substr(0, dir.rfind('/'));
    dir = dir.substr(0, dir.rfind('/'));
    std::ifstream in(dir + "/data/" + name, std::ios::binary);
    if (!in) return std::string();
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
bool StartTimeline()
{
    hostctl::StartTimeline();
    return true;
}
/* The tool's own moments: those the layer names with a process are kept
   for the tool's, without the name. */
std::vector<Moment> TimelineMoments()
{
    const std::string tool = " pid " + std::to_string(hostctl::ProgramProcessId());
    std::vector<Moment> out;
    for (const hostctl::Moment& m : hostctl::Timeline()) {
        size_t at = m.what.find(" pid ");
        if (at == std::string::npos) out.push_back(Moment{(double)m.simMs, m.what});
        else if (m.what.compare(at, std::string::npos, tool) == 0)
            out.push_back(Moment{(double)m.simMs, m.what.substr(0, at)});
    }
    return out;
}
