/* The host backend: the program runs in this process on our Win32 layer, on
   the sped-up clock, driven through the layer's test controls. Each row is
   its own ctest process (the program's control caches and paths live for the
   process), set up by BeginHostRow and taken down by EndHostRow. */
#include "tests/scenarios/host/backend.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/host/testctl.h"
#include "res/resource.h"
#include "tests/scenarios/scenario.h"
#include "tools/kelopet/kelopet.h"

/* Where the stand-in is installed, and the tool's current directory, where a
   bare "kelopet.exe" is looked for. */
#define HOST_PET_DIR "D:\\Pets\\"
#define HOST_BARE_EXE "C:\\Work\\kelopet.exe"

static std::string Folder, File;
static HWND Dialog;
static std::string Immutable; /* a file given the immutable flag, to be cleared */

static bool SetImmutable(const std::string& path, bool on)
{
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

void BeginHostRow()
{
    hostctl::Reset();
    hostctl::SetClockSpeed(50);
    char pattern[] = "/tmp/kff-row-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    Folder = pattern;
    File = Folder + "/KeloFastForward.dat";
    hostctl::SetModuleFileName((Folder + "/KeloFastForward.exe").c_str());
    hostctl::RegisterProgram(HOST_PET_DIR "kelopet.exe", KeloPetMain);
    hostctl::SetRegistryString("Software\\Quorel\\KELO", "Path", HOST_PET_DIR);
    Dialog = nullptr;
}

void EndHostRow()
{
    if (hostctl::ProgramRunning()) {
        if (Dialog) hostctl::CloseByUser(Dialog);
        hostctl::WaitForProgramExit(30000);
    }
    hostctl::Reset();
    if (!Immutable.empty()) SetImmutable(Immutable, false);
    Immutable.clear();
    rmdir(File.c_str());
    remove(File.c_str());
    rmdir(Folder.c_str());
}

void Failure(const std::string& what, const std::string& expected, const std::string& actual)
{
    ADD_FAILURE() << CurrentRow() << ": " << what << ": expected " << expected << ", got " << actual;
}
void Note(const std::string& text) { std::printf("[%s] %s\n", CurrentRow().c_str(), text.c_str()); }
const std::string& CurrentRow() { return HostRowName(); }

/* ---- the world before the tool starts ---- */

void StoreSetting(const char* key, int value)
{
    if (WritePrivateProfileStructA("Pellimora", key, &value, 4, File.c_str()) != 1)
        Failure(std::string("storing ") + key, "written", "refused");
}
std::string SettingsBytes()
{
    struct stat st;
    if (stat(File.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
    std::ifstream in(File, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteSettingsBytes(const std::string& bytes) { std::ofstream(File, std::ios::binary) << bytes; }
bool MakeSettingsPathAFolder() { return mkdir(File.c_str(), 0755) == 0; }
bool SettingsPathIsAFolder()
{
    struct stat st;
    return stat(File.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
/* The immutable flag binds root too, where file modes don't. */
bool HoldSettingsReadOnly()
{
    if (!SetImmutable(File, true)) return false;
    Immutable = File;
    return true;
}

void SetPetPath(DWORD type, const std::string& bytes)
{
    hostctl::SetRegistryValue("Software\\Quorel\\KELO", "Path", type, bytes);
}
std::string StandInFolder() { return HOST_PET_DIR; }
void PlaceStandInBesideTool() { hostctl::RegisterProgram(HOST_BARE_EXE, KeloPetMain); }
void SetStandIn(const char* option, DWORD value) { hostctl::SetRegistryDword(KELOPET_OPTIONS_KEY, option, value); }
void UseMenuProbe() {}
void HostClock(double speed) { hostctl::SetClockSpeed(speed); }

/* ---- the tool ---- */

bool StartTool()
{
    hostctl::StartProgram();
    Dialog = hostctl::WaitForDialog();
    return Require(Dialog != nullptr, "the dialog shows");
}
int CloseTool(DWORD ms)
{
    hostctl::CloseByUser(Dialog);
    int code = hostctl::WaitForProgramExit(ms);
    /* The layer ends a killed thread at its next platform call: a late worker
       goes with the process. */
    if (code != -1 && !hostctl::WaitUntil([] { return hostctl::ToolThreadCount() == 0; }, 2000)) code = -2;
    if (code != -1) Dialog = nullptr;
    return code;
}
void KillTool()
{
    Dialog = nullptr;
    hostctl::Reset();
}
int ToolThreads() { return hostctl::ToolThreadCount(); }
int ToolHandles() { return hostctl::ToolHandleCount(); }
std::string ToolHandleKinds() { return std::string(); }

/* ---- input ---- */

static HWND Item(int id) { return GetDlgItem(Dialog, id); }
HWND Control(int id) { return Item(id); }
long SendToDialog(UINT msg, WPARAM wParam, LPARAM lParam) { return (long)SendMessageA(Dialog, msg, wParam, lParam); }
void Press(int id) { hostctl::Click(Item(id)); }
void PickMenu(UINT id) { hostctl::PickSystemMenu(Dialog, id); }
void Scroll(int barId, int code, int position)
{
    if (barId == IDC_SPEED_SLIDER) hostctl::ScrollTrackbar(Item(barId), code, position);
    else hostctl::ScrollBarArrow(Item(barId), code);
}
void PostToDialog(UINT msg, WPARAM wParam, LPARAM lParam) { PostMessageA(Dialog, msg, wParam, lParam); }

/* ---- reading ---- */

std::string Label(int id) { return hostctl::Text(Item(id)); }
bool Enabled(int id) { return hostctl::Enabled(Item(id)); }
DWORD Style(int id) { return (DWORD)GetWindowLongA(Item(id), GWL_STYLE); }
UINT MenuEntryState(UINT id)
{
    UINT state = GetMenuState(GetSystemMenu(Dialog, FALSE), id, MF_BYCOMMAND);
    return state == (UINT)-1 ? 0xFFFF : state & (MF_GRAYED | MF_DISABLED);
}
bool Checked(int id) { return SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
long Ask(int id, UINT msg) { return (long)SendMessageA(Item(id), msg, 0, 0); }
int SliderPos() { return (int)SendMessageA(Item(IDC_SPEED_SLIDER), TBM_GETPOS, 0, 0); }
RECT DialogRect() { return WindowRect(Dialog); }
void MoveDialog(int x, int y)
{
    RECT r = DialogRect();
    MoveWindow(Dialog, x, y, r.right - r.left, r.bottom - r.top, TRUE);
}
int Stored(const char* key, int fallback)
{
    int value = 0;
    return GetPrivateProfileStructA("Pellimora", key, &value, 4, File.c_str()) == 1 ? value : fallback;
}

/* ---- pets ---- */

int PetProcesses() { return (int)hostctl::LiveProcesses().size(); }
void KillPet(HWND pet)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(pet, &pid);
    if (pid) hostctl::KillProcess(pid);
}
void KillAllPets()
{
    for (DWORD pid : hostctl::LiveProcesses()) hostctl::KillProcess(pid);
}

/* ---- time ---- */

bool WaitFor(const std::function<bool()>& condition, DWORD ms) { return hostctl::WaitUntil(condition, ms); }
void Pass(DWORD ms) { hostctl::SleepSim(ms); }
double Now() { return (double)hostctl::NowMs(); }

/* ---- host-only controls ---- */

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
int PetsLaunched() { return hostctl::ProcessesStarted(); }
bool ToolInMissingFolder()
{
    std::string gone = Folder + "/gone";
    hostctl::SetModuleFileName((gone + "/KeloFastForward.exe").c_str());
    File = gone + "/KeloFastForward.dat";
    return true;
}
