// Faults met while the program runs, one row each: pets that hang, ignore the
// exit command or get killed, a missing or unusable pet path, a settings file
// that can't be written or holds rubbish, and the dialog closed at awkward
// moments. Every row runs the program once, in a process of its own, and ends
// with the same checks: the dialog closes, WinMain returns 0, and the six keys
// are saved with the session's values wherever the folder can be written.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <random>

#include "run_fixture.h"

namespace {

// Where a bare "kelopet.exe" is looked for: the tool's current directory.
#define BARE_EXE "C:\\Work\\kelopet.exe"

// Every row moves the slider here before the fault, so the saved speed shows
// that the close wrote this session's values.
const int kSpeed = 400; // 15 ms

class FaultTest;
struct FaultCase;

struct FaultCase {
    const char* name;
    void (*arrange)(FaultTest&); // before the program starts
    void (*act)(FaultTest&);     // with the dialog up; the close follows at once
    void (*after)(FaultTest&);   // once the program has ended; may be null
    bool writable;               // false: the settings can't be written
    int minutes, enabled, count; // what the close is to save
};

void PrintTo(const FaultCase& row, std::ostream* out);

class FaultTest : public RunFixture, public ::testing::WithParamInterface<FaultCase> {
public:
    // The rows are plain functions: the fixture's parts they use.
    using ToolTest::dialog;
    using ToolTest::dir;
    using ToolTest::file;
    using ToolTest::Item;
    using ToolTest::Label;
    using ToolTest::Settle;
    using ToolTest::Store;
    using ToolTest::Ticked;
    using RunFixture::Gathered;
    using RunFixture::Option;
    using RunFixture::Paints;
    using RunFixture::PaintedOn;
    using RunFixture::Pets;
    using RunFixture::PetsAre;
    using RunFixture::Running;
    using RunFixture::StartRun;

    void TearDown() override
    {
        if (immutable) SetImmutable(immutable_path, false);
        ToolTest::TearDown();
        for (const std::string& path : cleanup) {
            rmdir(path.c_str());
            remove(path.c_str());
        }
        rmdir(dir.c_str());
    }

    void StoreAll(int x, int y, int minutes, int enabled, int speed, int count)
    {
        Store(KEY_POSITION_X, x);
        Store(KEY_POSITION_Y, y);
        Store(KEY_RESTART_MINUTES, minutes);
        Store(KEY_RESTART_ENABLED, enabled);
        Store(KEY_UPDATE_SPEED, speed);
        Store(KEY_LAUNCH_COUNT, count);
    }
    // The program's path moved into a subfolder of the test's folder.
    void MoveProgramTo(const std::string& sub)
    {
        hostctl::SetModuleFileName((dir + "/" + sub + "/KeloFastForward.exe").c_str());
        file = dir + "/" + sub + "/KeloFastForward.dat";
        cleanup.push_back(file);
        cleanup.push_back(dir + "/" + sub);
    }
    // A regular file's bytes; empty for anything else.
    std::string Contents(const std::string& path)
    {
        struct stat st;
        if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::string();
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    // The immutable flag binds root too, where file modes don't.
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

    // Waits until the pet has gone without a paint for a while (stalled) or,
    // after a stall, gets painted again.
    static bool PaintsStall(HWND pet)
    {
        LRESULT seen = Paints(pet);
        uint64_t since = hostctl::NowMs();
        return hostctl::WaitUntil(
            [&] {
                LRESULT now = Paints(pet);
                if (now != seen) {
                    seen = now;
                    since = hostctl::NowMs();
                }
                return hostctl::NowMs() - since > 1000;
            },
            60000);
    }
    static bool PaintsResume(HWND pet)
    {
        LRESULT seen = Paints(pet);
        return hostctl::WaitUntil([&] { return Paints(pet) > seen + 5; }, 60000);
    }

    std::vector<std::string> cleanup;
    std::string before; // the settings as they stood, for the rows that can't write
    bool immutable = false;
    std::string immutable_path;
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.name; }

TEST_P(FaultTest, ClosesExitsZeroAndKeepsTheSettings)
{
    const FaultCase& row = GetParam();
    row.arrange(*this);
    if (HasFatalFailure() || IsSkipped()) return;
    Start();
    hostctl::ScrollTrackbar(Item(IDC_SPEED_SLIDER), TB_THUMBPOSITION, kSpeed);
    Settle();
    row.act(*this);
    if (HasFatalFailure()) return;

    RECT rect;
    GetWindowRect(dialog, &rect);
    hostctl::CloseByUser(dialog);
    EXPECT_EQ(hostctl::WaitForProgramExit(30000), 0) << "the dialog closes and WinMain returns 0";
    dialog = nullptr;
    // The layer ends a killed thread at its next platform call.
    EXPECT_TRUE(hostctl::WaitUntil([] { return hostctl::ToolThreadCount() == 0; }, 2000))
        << "the process has ended, a late worker with it";

    if (row.writable) {
        EXPECT_EQ(Stored(KEY_POSITION_X), rect.left);
        EXPECT_EQ(Stored(KEY_POSITION_Y), rect.top);
        EXPECT_EQ(Stored(KEY_RESTART_MINUTES), row.minutes);
        EXPECT_EQ(Stored(KEY_RESTART_ENABLED), row.enabled);
        EXPECT_EQ(Stored(KEY_UPDATE_SPEED), kSpeed);
        EXPECT_EQ(Stored(KEY_LAUNCH_COUNT), row.count);
    } else {
        EXPECT_EQ(Contents(file), before) << "what can't be written stays as it was";
    }
    if (row.after) row.after(*this);
}

// ---- pets ------------------------------------------------------------------

void HungArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 0, 333, 3);
    t.Option(KELOPET_HANG_IN_PAINT, 1);
}
void HungAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(hostctl::WaitUntil([] { return FaultTest::Pets().size() == 3; }, 20000));
    for (HWND pet : FaultTest::Pets()) ASSERT_TRUE(WaitUntilHung(pet));
    hostctl::SleepSim(8000); // held in the hang past the 5 s after which a pet counts as hung
    EXPECT_TRUE(t.Running());
}

void DeafArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 1, 1, 333, 2);
    t.Option(KELOPET_IGNORE_EXIT, 1);
}
// A restart has to end the deaf pets itself before it launches new ones.
void DeafAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(FaultTest::Gathered(2));
    hostctl::ShiftCalendar(120);
    ASSERT_TRUE(hostctl::WaitUntil([] { return hostctl::ProcessesStarted() == 4; }, 60000));
    EXPECT_TRUE(FaultTest::Gathered(2));
    EXPECT_EQ(hostctl::LiveProcesses().size(), 2u) << "the deaf pets were ended";
}

void KilledArrange(FaultTest& t) { t.StoreAll(100, 80, 30, 1, 333, 3); }
void KilledAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(FaultTest::Gathered(3));
    hostctl::KillProcess(hostctl::LiveProcesses()[1]);
    ASSERT_TRUE(hostctl::WaitUntil([] { return FaultTest::Pets().size() == 2; }, 5000));
    PetWindowList pets = FaultTest::Pets();
    LRESULT a = FaultTest::Paints(pets[0]), b = FaultTest::Paints(pets[1]);
    EXPECT_TRUE(FaultTest::PaintedOn(pets[0], a, 11)) << "the others go on";
    EXPECT_TRUE(FaultTest::PaintedOn(pets[1], b, 11));
    EXPECT_TRUE(t.Running());
}

// A pet hung for as long as the test holds it: its window exists, and its
// thread handles nothing until it is let go, then pumps as a pet does.
#define HUNG_PET_EXE "D:\\Hung\\kelopet.exe"
std::atomic<bool> HungPetShown, HungPetHeld;
int HungPetMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = PET_CLASS_NAME;
    RegisterClassA(&wc);
    CreateWindowExA(0, PET_CLASS_NAME, PET_WINDOW_TITLE, WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, NULL, NULL, instance,
                    NULL);
    HungPetShown = true;
    while (HungPetHeld) Sleep(10);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}
bool HasRect(HWND window, const RECT& expected)
{
    RECT r;
    GetWindowRect(window, &r);
    return r.left == expected.left && r.top == expected.top && r.right == expected.right &&
           r.bottom == expected.bottom;
}

void HungLayoutArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::RegisterProgram(HUNG_PET_EXE, HungPetMain);
    HungPetShown = false;
    HungPetHeld = true;
}
// A stand-in that answers and a pet that is hung. The press must not wait for
// the hung one: it returns (the caption turns), the answering pet moves at
// once, and the hung one only once it is let go.
void HungLayoutAct(FaultTest& t)
{
    ASSERT_TRUE(StartPet());
    ASSERT_TRUE(FaultTest::PetsAre(1));
    HWND answering = FaultTest::Pets()[0];
    ASSERT_TRUE(StartPet(HUNG_PET_EXE));
    ASSERT_TRUE(hostctl::WaitUntil([] { return HungPetShown.load(); }, 5000));
    PetWindowList pets = FaultTest::Pets();
    ASSERT_EQ(pets.size(), 2u);
    ASSERT_EQ(pets[0], answering) << "enumerated in creation order";
    HWND hung = pets[1];
    RECT hungBefore;
    GetWindowRect(hung, &hungBefore);

    hostctl::Click(t.Item(IDC_LAYOUT));
    const char* stackCaption = "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9"; // ﾗﾝﾁｬｰを重ねる
    ASSERT_TRUE(hostctl::WaitUntil([&] { return t.Label(IDC_LAYOUT) == stackCaption; }, 5000))
        << "the press waits for the hung pet";
    // Arranged from the dialog's top-right corner down, at the first pet's size.
    RECT dialog, first;
    GetWindowRect(t.dialog, &dialog);
    GetWindowRect(answering, &first);
    LONG w = first.right - first.left, h = first.bottom - first.top;
    RECT firstRow = {dialog.right, dialog.top, dialog.right + w, dialog.top + h};
    EXPECT_TRUE(hostctl::WaitUntil([&] { return HasRect(answering, firstRow); }, 5000))
        << "the answering pet moves at once";
    t.Settle();
    EXPECT_TRUE(HasRect(hung, hungBefore)) << "the hung pet stays while it hangs";
    HungPetHeld = false;
    EXPECT_TRUE(hostctl::WaitUntil(
        [&] { return HasRect(hung, RECT{dialog.right, dialog.top + 160, dialog.right + w, dialog.top + 160 + h}); },
        5000))
        << "and moves once it recovers";
}

// Windows whose class or title differ from the pet's only in case: FindWindowA
// would take them for pets, so the run would launch nothing.
void LookAlikeArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "CLASDESKTOP";
    RegisterClassA(&wc);
    ASSERT_TRUE(CreateWindowExA(0, "CLASDESKTOP", "kelopet", WS_POPUP, 0, 0, 50, 50, NULL, NULL, NULL, NULL));
}
void LookAlikeAct(FaultTest& t)
{
    // The same in the other case, from a process of its own (class names are per process).
    hostctl::RegisterProgram("D:\\Other\\other.exe", [](HINSTANCE instance, HINSTANCE, LPSTR, int) -> int {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = instance;
        wc.lpszClassName = PET_CLASS_NAME;
        RegisterClassA(&wc);
        CreateWindowExA(0, PET_CLASS_NAME, "Kelopet", WS_POPUP, 0, 0, 50, 50, NULL, NULL, instance, NULL);
        MSG msg;
        while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
        return 0;
    });
    ASSERT_TRUE(StartPet("D:\\Other\\other.exe"));
    // Both are what FindWindowExA finds for the pet's names, case aside.
    auto lookAlikes = [] {
        int n = 0;
        for (HWND w = NULL; (w = FindWindowExA(NULL, w, PET_CLASS_NAME, PET_WINDOW_TITLE)) != NULL;) ++n;
        return n;
    };
    ASSERT_TRUE(hostctl::WaitUntil([&] { return lookAlikes() == 2; }, 5000));
    t.StartRun();
    EXPECT_TRUE(FaultTest::Gathered(2)) << "two pets launched and fast-forwarded beside the look-alikes";
    EXPECT_EQ(hostctl::ProcessesStarted(), 3);
    EXPECT_TRUE(t.Running());
}

// ---- the pet's path --------------------------------------------------------

// A run that finds no pet to launch waits in the launch phase; the close ends it.
void NoLaunchAct(FaultTest& t)
{
    t.StartRun();
    hostctl::SleepSim(3000);
    EXPECT_EQ(hostctl::ProcessesStarted(), 0);
    EXPECT_TRUE(FaultTest::Pets().empty());
    EXPECT_TRUE(t.Running());
}
// A path refused as unusable leaves the bare name, which is found here.
void BareLaunchAct(FaultTest& t)
{
    hostctl::RegisterProgram(BARE_EXE, KeloPetMain);
    t.StartRun();
    EXPECT_TRUE(FaultTest::Gathered(2)) << "treated as missing: the bare kelopet.exe was started";
}

void MissingExeArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, "D:\\Nowhere\\");
}
void NoBackslashArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, "D:\\Pets"); // D:\Petskelopet.exe
}
void TooLongArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, "D:\\" + std::string(300, 'p') + "\\");
}
// 249 bytes: one more than leaves room for "kelopet.exe" and the zero.
void JustTooLongArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, "D:\\" + std::string(245, 'p') + "\\");
}
// The buffer's 260 bytes, none of them a terminator.
void UnterminatedArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryValue(PET_REGISTRY_KEY, PET_PATH_VALUE, REG_SZ, std::string(260, 'p'));
}
// "D:\" as a DWORD's bytes: the type is not looked at, so they name the folder.
void DwordPathArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::SetRegistryDword(PET_REGISTRY_KEY, PET_PATH_VALUE, 0x005C3A44);
}
void DwordPathAct(FaultTest& t)
{
    hostctl::RegisterProgram("D:\\kelopet.exe", KeloPetMain);
    t.StartRun();
    EXPECT_TRUE(FaultTest::Gathered(2)) << "D:\\kelopet.exe was started";
}

// ---- the settings file -----------------------------------------------------

void ImmutableFileArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 12, 0, 100, 7);
    t.before = t.Contents(t.file);
    if (!FaultTest::SetImmutable(t.file, true)) GTEST_SKIP() << "no immutable flag on this file system";
    t.immutable = true;
    t.immutable_path = t.file;
}
void FolderMissingArrange(FaultTest& t)
{
    t.MoveProgramTo("gone"); // never created
}
void PathIsAFolderArrange(FaultTest& t)
{
    t.MoveProgramTo("sub");
    ASSERT_EQ(mkdir((t.dir + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(t.file.c_str(), 0755), 0);
}
void FolderAfter(FaultTest& t)
{
    struct stat st;
    bool isFolder = stat(t.file.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    EXPECT_EQ(isFolder, t.file.find("/sub/") != std::string::npos);
}
// A folder path beyond the 260 bytes of a first request: the settings are read
// and written beside the program all the same.
void DeepFolderArrange(FaultTest& t, const std::string& name)
{
    std::string sub;
    for (int level = 0; (t.dir + "/" + sub).size() < 300; ++level) {
        sub += (level ? "/" : "") + name + std::to_string(level);
        ASSERT_EQ(mkdir((t.dir + "/" + sub).c_str(), 0755), 0);
    }
    t.MoveProgramTo(sub);
    for (size_t at = sub.rfind('/'); at != std::string::npos; at = sub.rfind('/', at - 1)) {
        t.cleanup.push_back(t.dir + "/" + sub.substr(0, at));
        if (at == 0) break;
    }
    ASSERT_GT(t.file.size(), 300u);
    t.StoreAll(100, 80, 12, 0, 100, 7);
}
void DeepAsciiArrange(FaultTest& t) { DeepFolderArrange(t, std::string(40, 'f')); }
// "深いフォルダの名前" in Shift-JIS, 18 bytes a level.
void DeepShiftJisArrange(FaultTest& t)
{
    DeepFolderArrange(t, "\x90\x5B\x82\xA2\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x96\xBC\x91\x4F");
}
void StoredCountReadAct(FaultTest& t)
{
    EXPECT_EQ(t.Label(IDC_COUNT_LABEL), "7 \x8C\xC2") << "the stored count was read"; // "7 個"
}

// Defaults were loaded in place of what can't be read.
void DefaultsLoadedAct(FaultTest& t)
{
    EXPECT_EQ(t.Label(IDC_COUNT_LABEL), "5 \x8C\xC2"); // "5 個"
    EXPECT_TRUE(t.Ticked());
}
void NothingAct(FaultTest&) {}

// Cut inside the value of the third key: the first two read, the rest are lost.
void TruncatedArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 12, 0, 100, 7);
    std::string text = t.Contents(t.file);
    size_t at = text.find(KEY_RESTART_MINUTES);
    ASSERT_NE(at, std::string::npos);
    t.Write(text.substr(0, at + sizeof(KEY_RESTART_MINUTES) - 1 + 4));
}
void TruncatedAct(FaultTest& t)
{
    RECT r;
    GetWindowRect(t.dialog, &r);
    EXPECT_EQ(r.left, 100) << "the keys before the cut were read";
    EXPECT_EQ(r.top, 80);
    DefaultsLoadedAct(t);
}

void RandomBytesArrange(FaultTest& t)
{
    std::mt19937 rng(20240611);
    std::string junk;
    for (int i = 0; i < 4096; i++) junk += (char)(rng() & 0xFF);
    t.Write(junk);
}

// ---- the dialog closed at awkward moments ---------------------------------

void LaunchPhaseArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 4);
    t.Option(KELOPET_SHOW_DELAY_MS, 20000);
}
void LaunchPhaseAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(hostctl::WaitUntil([] { return hostctl::ProcessesStarted() == 4; }, 5000));
    EXPECT_TRUE(FaultTest::Pets().empty()) << "still in the launch phase";
}
void LaunchPhaseAfter(FaultTest&)
{
    EXPECT_EQ(hostctl::LiveProcesses().size(), 4u) << "the pets that were started keep running";
}

// Deaf pets (DeafArrange) make the restart's closing take seconds each: the
// close comes while the worker is inside it, and the stop's wait runs out.
void RestartAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(FaultTest::Gathered(2));
    hostctl::ShiftCalendar(120);
    // Each deaf pet holds the closing for seconds, with no tick meanwhile.
    ASSERT_TRUE(FaultTest::PaintsStall(FaultTest::Pets()[0])) << "the restart is closing the pets";
    EXPECT_EQ(hostctl::ProcessesStarted(), 2) << "still closing";
}

// The restart meets a deaf pet that can't be ended either: the closing gives
// it up, and the new run gathers it instead of launching.
void UnendableArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 1, 1, 333, 1);
    t.Option(KELOPET_IGNORE_EXIT, 1);
    hostctl::FailTerminateProcess(true);
}
void UnendableAct(FaultTest& t)
{
    t.StartRun();
    ASSERT_TRUE(FaultTest::Gathered(1));
    HWND pet = FaultTest::Pets()[0];
    hostctl::ShiftCalendar(120);
    ASSERT_TRUE(FaultTest::PaintsStall(pet)) << "the restart is closing the pet";
    ASSERT_TRUE(FaultTest::PaintsResume(pet)) << "given up, and gathered by the new run";
    EXPECT_EQ(hostctl::ProcessesStarted(), 1) << "a pet window stayed, so nothing new was launched";
    EXPECT_TRUE(t.Running());
}

void NoThreadArrange(FaultTest& t)
{
    t.StoreAll(100, 80, 30, 1, 333, 2);
    hostctl::FailCreateThread(true);
}
void NoThreadAct(FaultTest& t)
{
    hostctl::Click(t.Item(IDC_START));
    t.Settle();
    EXPECT_FALSE(t.Running()) << "no worker, no run";
    EXPECT_EQ(hostctl::ProcessesStarted(), 0);
}

const FaultCase kCases[] = {
    {"PetHungInPaint", HungArrange, HungAct, nullptr, true, 30, 0, 3},
    {"PetDeafToExitAtRestart", DeafArrange, DeafAct, nullptr, true, 1, 1, 2},
    {"PetKilledMidRun", KilledArrange, KilledAct, nullptr, true, 30, 1, 3},
    {"LayoutPressedWhileAPetHangs", HungLayoutArrange, HungLayoutAct, nullptr, true, 30, 1, 2},
    {"LookAlikeWindowsBlockNoLaunch", LookAlikeArrange, LookAlikeAct, nullptr, true, 30, 1, 2},
    {"PetExecutableMissing", MissingExeArrange, NoLaunchAct, nullptr, true, 30, 1, 2},
    {"PathWithoutTrailingBackslash", NoBackslashArrange, NoLaunchAct, nullptr, true, 30, 1, 2},
    {"PathTooLong", TooLongArrange, BareLaunchAct, nullptr, true, 30, 1, 2},
    {"PathOneByteTooLong", JustTooLongArrange, BareLaunchAct, nullptr, true, 30, 1, 2},
    {"PathFillsTheBufferUnterminated", UnterminatedArrange, BareLaunchAct, nullptr, true, 30, 1, 2},
    {"PathOfAnotherType", DwordPathArrange, DwordPathAct, nullptr, true, 30, 1, 2},
    {"SettingsFileReadOnly", ImmutableFileArrange, NothingAct, nullptr, false, 12, 0, 7},
    {"SettingsFolderMissing", FolderMissingArrange, DefaultsLoadedAct, FolderAfter, false, 30, 1, 5},
    {"SettingsPathIsAFolder", PathIsAFolderArrange, DefaultsLoadedAct, FolderAfter, false, 30, 1, 5},
    {"ProgramInADeepFolder", DeepAsciiArrange, StoredCountReadAct, nullptr, true, 12, 0, 7},
    {"ProgramInADeepJapaneseFolder", DeepShiftJisArrange, StoredCountReadAct, nullptr, true, 12, 0, 7},
    {"SettingsFileTruncated", TruncatedArrange, TruncatedAct, nullptr, true, 30, 1, 5},
    {"SettingsFileRandomBytes", RandomBytesArrange, DefaultsLoadedAct, nullptr, true, 30, 1, 5},
    {"ClosedDuringLaunchPhase", LaunchPhaseArrange, LaunchPhaseAct, LaunchPhaseAfter, true, 30, 1, 4},
    {"ClosedDuringRestart", DeafArrange, RestartAct, nullptr, true, 1, 1, 2},
    {"RestartMeetsAPetThatCantBeEnded", UnendableArrange, UnendableAct, nullptr, true, 1, 1, 1},
    {"WorkerThreadCantBeCreated", NoThreadArrange, NoThreadAct, nullptr, true, 30, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Faults, FaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
