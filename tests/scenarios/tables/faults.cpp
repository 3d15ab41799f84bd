/* Faults met while the tool runs, one row each: pets that hang, ignore the
   exit command or get killed, another program with a window like a pet's at
   a restart, a pet path that can't be used, a settings file that can't be
   written, holds rubbish or is held by a stuck copy, and the dialog closed
   at awkward moments (a menu open, a drag, a launch, a restart). Every row
   starts the tool once and ends with the same checks: the dialog closes, the
   exit code is 0 (the process's threads gone with it), and the six keys hold
   this session's values wherever the folder can be written, or the file is
   unchanged where it can't. */
#include <algorithm>

#include "tests/scenarios/pace.h"
#include "tools/kelopet/kelopet.h"

namespace {

/* Every row moves the slider here before the fault, so the saved speed shows
   that the close wrote this session's values. */
const int SESSION_SPEED = 400; /* 15 ms */

/* How the tool is ended after the act. */
enum Ending {
    CLOSE_BOX,                  /* the caption's close box */
    SESSION_END,                /* the session's end: WM_QUERYENDSESSION, WM_ENDSESSION */
    ANOTHER_CLOSES,             /* another program posts WM_CLOSE */
    SESSION_END_WHILE_PAINTING, /* the session's end, watched while the run paints */
};

/* A row names what it does and, where the folder can be written, what the
   close is to save of what it stored: the tool's defaults unless it says
   otherwise (the speed is always SESSION_SPEED). */
struct FaultRow {
    const char* name;
    Runs runs;
    bool (*arrange)() = nullptr;              /* before the start; false ends the row */
    void (*act)() = nullptr;                  /* with the dialog up; the close follows at once */
    void (*after)() = nullptr;                /* once the tool has ended; may be null */
    bool writable = true;                     /* false: the settings can't be written */
    int minutes = 30, enabled = 1, count = 5; /* what the close is to save */
    Ending ending = CLOSE_BOX;

    constexpr FaultRow Arrange(bool (*f)()) const { return With(*this, &FaultRow::arrange, f); }
    constexpr FaultRow Act(void (*f)()) const { return With(*this, &FaultRow::act, f); }
    constexpr FaultRow After(void (*f)()) const { return With(*this, &FaultRow::after, f); }
    constexpr FaultRow Unwritable() const { return With(*this, &FaultRow::writable, false); }
    constexpr FaultRow SavesMinutes(int n) const { return With(*this, &FaultRow::minutes, n); }
    constexpr FaultRow SavesBox(int n) const { return With(*this, &FaultRow::enabled, n); }
    constexpr FaultRow SavesCount(int n) const { return With(*this, &FaultRow::count, n); }
    constexpr FaultRow EndedBy(Ending e) const { return With(*this, &FaultRow::ending, e); }
};
constexpr FaultRow Fault(const char* name, Runs runs)
{
    FaultRow r{};
    r.name = name;
    r.runs = runs;
    return r;
}

std::string Before; /* the settings as they stood, for the rows that can't write */

bool StartRun()
{
    Press(ID_START);
    return Require(RunShown(true, 5000), "the run starts");
}

/* After a stall (PaintsStall), until the pet has been painted again. */
bool PaintsResume(HWND pet, DWORD ms = 60000)
{
    long seen = Paints(pet);
    return WaitFor([&] { return Paints(pet) > seen + 5; }, ms);
}

void NothingAct() {}

void DefaultsLoaded()
{
    Check("count label, the default", CountLabel(5), Label(ID_COUNT_LABEL));
    Check("restart box, the default", true, Checked(ID_RESTART_CHECK));
}

/* ---- pets ---- */

bool HungArrange()
{
    StoreAll({100, 80, 30, 0, 333, 3});
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    return true;
}
void HungAct()
{
    if (!StartRun()) return;
    if (!Require(WaitFor([] { return Pets().size() == 3; }, 20000), "3 pet windows")) return;
    for (HWND pet : Pets()) Require(WaitFor([pet] { return PetHung(pet); }, 20000), "every pet enters its hang");
    Pass(8000); /* held in the hang past the 5 s after which a pet counts as hung */
    Check("the run goes on", true, Running());
}

bool DeafArrange()
{
    StoreAll({100, 80, 1, 1, 333, 2});
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    return true;
}
/* Until the pet windows are n new ones, none of those listed before: a
   restart has closed the old pets and the new run has launched its own. */
bool NewPets(const std::vector<HWND>& old, size_t n, DWORD ms)
{
    return WaitFor(
        [&] {
            std::vector<HWND> pets = Pets();
            if (pets.size() != n) return false;
            for (HWND pet : pets)
                for (HWND gone : old)
                    if (pet == gone) return false;
            return true;
        },
        ms);
}

/* A restart has to end the deaf pets itself before it launches new ones,
   each after the 5 s its exit is waited for. It comes a minute after the
   start: simulated on the host, real under Wine. */
void DeafAct()
{
    if (!StartRun() || !Require(AllPainted(2, 20000), "2 painted pets")) return;
    std::vector<DWORD> starts = PetStarts();
    if (!Require(NewPets(Pets(), 2, 90000), "a restart launches 2 new pets")) return;
    if (!starts.empty()) ExpectRestartLaunch("the restart over 2 deaf pets", starts[0], ShownInterval(), 2 * 5000);
    Require(AllPainted(2, 20000), "the new pets are painted");
    Check("live pet processes: the deaf ones were ended", 2, PetProcesses());
    Check("pets launched: the first two and the restart's two", 4, PetsLaunched());
}

bool KilledArrange()
{
    StoreAll({100, 80, 30, 1, 333, 3});
    return true;
}
void KilledAct()
{
    if (!StartRun() || !Require(AllPainted(3, 20000), "3 painted pets")) return;
    KillPet(Pets()[1]);
    if (!Require(WaitFor([] { return Pets().size() == 2; }, 5000), "the killed pet's window goes")) return;
    Check("the run goes on", true, Running());
    PaceRounds o;
    o.running = true;
    ExpectPace("the other two after the kill", ToolAgainstBareLoop(Pets(), o));
}

/* A stand-in that answers and one hung in its first paint (its window's
   own, as it shows). The layout press must not wait for the
   hung one: it comes back (the caption turns) and the answering pet moves at
   once, to its row in the order the press lists the pets. */
#define CAPTION_STACK "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9" /* ﾗﾝﾁｬｰを重ねる */
bool TwoPetsArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    return true;
}
void HungLayoutAct()
{
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 1; }, 10000), "the answering pet")) return;
    HWND answering = Pets()[0];
    SetStandIn(KELOPET_HANG_IN_PAINT, 1);
    if (!Require(StartPetByHand() && WaitFor([] { return Pets().size() == 2; }, 10000), "the hung pet")) return;
    HWND hung = Pets()[0] == answering ? Pets()[1] : Pets()[0];
    if (!Require(WaitFor([hung] { return PetHung(hung); }, 20000), "the pet enters its hang")) return;
    std::vector<HWND> listed = Pets();
    int row = listed[0] == answering ? 0 : 1;
    RECT first = WindowRect(listed[0]), dialog = DialogRect();
    Press(ID_LAYOUT);
    Require(WaitFor([] { return Label(ID_LAYOUT) == CAPTION_STACK; }, Within(0)),
            "the press comes back at once: the dialog doesn't wait for the hung pet");
    RECT want = {dialog.right, dialog.top + 160 * row, dialog.right + (first.right - first.left),
                 dialog.top + 160 * row + (first.bottom - first.top)};
    auto at = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
               std::to_string(r.bottom - r.top);
    };
    WaitFor([&] { return at(WindowRect(answering)) == at(want); }, Within(0));
    Check("the answering pet's place, at once", at(want), at(WindowRect(answering)));
}

/* Windows whose class or title differ from the pet's only in case, made by
   the driving side before the start: FindWindowA would take them for pets,
   and the run would launch nothing. It launches and paints its two pets. */
bool LookAlike(const char* className, const char* title)
{
    StoreAll({100, 80, 30, 1, 333, 2});
    if (!Require(MakeWindow(className, title), std::string("a window ") + className + " / " + title)) return false;
    return Require(FindWindowA("clasdesktop", "kelopet") != NULL, "FindWindowA takes it for a pet");
}
bool LookAlikeTitleArrange()
{
    return LookAlike("clasdesktop", "Kelopet");
}
bool LookAlikeClassArrange()
{
    return LookAlike("CLASDESKTOP", "kelopet");
}
void LookAlikeAct()
{
    if (!StartRun()) return;
    Require(WaitFor([] { return PetsLaunched() == 2; }, 20000), "2 pets launched beside the look-alike");
    /* Class names are atoms of the session, spelt as first registered: while
       the look-alike's class exists the pets' class reads "CLASDESKTOP" too,
       so no window of class "clasdesktop" is there to gather. */
    Check("windows of class \"clasdesktop\" beside the look-alike", (size_t)0, Pets().size());
    Check("the run goes on", true, Running());
}
void LookAlikeTitleAct()
{
    if (!StartRun()) return;
    Require(AllPainted(2, 20000), "2 pets launched and painted beside the look-alike");
    Check("the run goes on", true, Running());
}

/* ---- the pet's path ---- */

std::string Sz(const std::string& text)
{
    return text + '\0';
}

/* A run that finds no pet to launch ends by itself at once. */
void NoLaunchAct()
{
    double pressed = Now();
    Press(ID_START);
    if (!Settle()) return;
    Require(RunShown(false, Within(0)) && Now() - pressed <= Within(0), "the run ends by itself at once");
    Check("pets launched", 0, PetsLaunched());
    Check("pet windows", (size_t)0, Pets().size());
}
/* A path refused as unusable leaves the bare name, which is found beside the tool. */
void BareLaunchAct()
{
    PlaceStandInBesideTool();
    if (!StartRun()) return;
    Require(AllPainted(2, 20000), "treated as missing: the bare kelopet.exe was started and painted");
    Check("pets launched", 2, PetsLaunched());
}

bool MissingExeArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    SetPetPath(REG_SZ, Sz(StandInFolder() + "nowhere\\"));
    return true;
}
bool NoBackslashArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    std::string dir = StandInFolder();
    dir.pop_back(); /* ...\petkelopet.exe */
    SetPetPath(REG_SZ, Sz(dir));
    return true;
}
bool TooLongArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    SetPetPath(REG_SZ, Sz(StandInFolder() + std::string(300, 'p') + "\\"));
    return true;
}
/* 249 bytes: one more than leaves room for "kelopet.exe" and the zero. */
bool JustTooLongArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    std::string dir = StandInFolder();
    SetPetPath(REG_SZ, Sz(dir + std::string(248 - dir.size(), 'p') + "\\"));
    return true;
}
/* The buffer's 260 bytes, none of them a terminator. */
bool UnterminatedArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    SetPetPath(REG_SZ, std::string(260, 'p'));
    return true;
}
/* The type is not looked at: the bytes name the folder. A DWORD's "C:\"
   names one without the pet, where a bare kelopet.exe (a value taken for
   missing) would be found; a REG_BINARY copy of the folder's name finds it. */
bool DwordPathArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    SetPetPath(REG_DWORD, std::string("C:\\\0", 4));
    PlaceStandInBesideTool();
    return true;
}
bool BinaryPathArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    SetPetPath(REG_BINARY, StandInFolder() + '\0');
    return true;
}
void LaunchedAct()
{
    if (!StartRun()) return;
    Require(AllPainted(2, 20000), "2 pets launched and painted");
    Check("pets launched", 2, PetsLaunched());
}

/* ---- the settings file ---- */

bool ReadOnlyArrange()
{
    StoreAll({100, 80, 12, 0, 100, 7});
    Before = SettingsBytes();
    if (!HoldSettingsReadOnly()) {
        Skip("the file system can't hold this file read-only");
        return false;
    }
    return true;
}
void ReadOnlyAct()
{
    Check("count label, as stored", CountLabel(7), Label(ID_COUNT_LABEL));
}

bool FolderMissingArrange()
{
    Before.clear();
    return Require(ToolInMissingFolder(), "the tool's path moved into a missing folder");
}
bool PathIsAFolderArrange()
{
    Before.clear();
    return Require(MakeSettingsPathAFolder(), "a folder made where the settings file would be");
}
void PathIsAFolderAfter()
{
    Check("the folder stays a folder", true, SettingsPathIsAFolder());
}
void FolderMissingAfter()
{
    Check("no folder made for the settings", false, SettingsFolderExists());
}

/* A folder path past the 260 bytes of a first request. In Shift-JIS it is
   still short of 260 characters, and the settings are read and written
   beside the program all the same. In ASCII it is past 260 characters,
   which the profile calls refuse (the tool has no long-path manifest): the
   tool runs with its defaults and the file, which the file calls write
   there, stays as it was, as the readme tells the user. */
bool DeepAsciiArrange()
{
    if (!Require(PlaceToolInDeepFolder(std::string(40, 'f'), 300), "the tool in nested folders past 300 bytes"))
        return false;
    WriteSettingsBytes("[Pellimora]\r\n" SJIS_KEY_LAUNCH_COUNT "=0700000007\r\n");
    Before = SettingsBytes();
    return Require(!Before.empty(), "the settings file there");
}
/* "深いフォルダの名前" in Shift-JIS, 18 bytes a level. */
bool DeepShiftJisArrange()
{
    const char* level = "\x90\x5B\x82\xA2\x83\x74\x83\x48\x83\x8B\x83\x5F\x82\xCC\x96\xBC\x91\x4F";
    if (!Require(PlaceToolInDeepFolder(level, 300), "the tool in nested folders past 300 bytes")) return false;
    StoreAll({100, 80, 12, 0, 100, 7});
    return true;
}
void StoredCountRead()
{
    Check("count label, as stored", CountLabel(7), Label(ID_COUNT_LABEL));
}

bool StoreDefaults()
{
    StoreAll({100, 80, 30, 1, 333, 5});
    return true;
}

/* Cut inside the value of the third key: the first two read, the rest are lost. */
bool TruncatedArrange()
{
    StoreAll({100, 80, 12, 0, 100, 7});
    std::string text = SettingsBytes();
    size_t at = text.find(SJIS_KEY_RESTART_MINUTES);
    if (!Require(at != std::string::npos, "the minutes key in the file")) return false;
    WriteSettingsBytes(text.substr(0, at + sizeof(SJIS_KEY_RESTART_MINUTES) - 1 + 4));
    return true;
}
void TruncatedAct()
{
    RECT r = DialogRect();
    Check("left edge, read before the cut", 100, (int)r.left);
    Check("top edge, read before the cut", 80, (int)r.top);
    DefaultsLoaded();
}

bool RandomBytesArrange()
{
    std::string junk;
    unsigned x = 20240611;
    for (int i = 0; i < 4096; i++) {
        x = x * 1103515245u + 12345u;
        junk += (char)(x >> 23);
    }
    WriteSettingsBytes(junk);
    return true;
}

/* ---- the dialog closed at awkward moments ---- */

bool LaunchPhaseArrange()
{
    StoreAll({100, 80, 30, 1, 333, 4});
    SetStandIn(KELOPET_SHOW_DELAY_MS, 20000);
    return true;
}
void LaunchPhaseAct()
{
    if (!StartRun()) return;
    Require(WaitFor([] { return PetsLaunched() == 4; }, 10000), "4 pets launched");
    Check("pet processes", 4, PetProcesses());
    Check("pet windows: still in the launch phase", (size_t)0, Pets().size());
}
void LaunchPhaseAfter()
{
    Check("pets launched: none after the close", 4, PetsLaunched());
    Check("pet processes: those started keep running", 4, PetProcesses());
}

/* Deaf pets (DeafArrange) make the restart's closing take seconds each: the
   close comes while the worker is inside it, and the stop's wait runs out. */
void RestartAct()
{
    double began = Now();
    if (!StartRun() || !Require(AllPainted(2, 20000), "2 painted pets")) return;
    /* Each deaf pet holds the closing for seconds, with no tick meanwhile:
       seen a second into it, which begins at the first pass past the
       minute, 61 s and a tick after Start at the latest. */
    double left = 61000 + ShownInterval() + 1000 + 250 - (Now() - began);
    Require(PaintsStall(Pets()[0], Within((DWORD)std::max(0.0, left))),
            "the restart is closing the pets: no tick meanwhile, from a pass past the minute");
    Require(Now() - began > 61000, "the restart's closing not before the minute and its stall's second");
    Check("pet processes: still closing, none launched", 2, PetProcesses());
    Check("pets launched: the restart's new run launched none yet", 2, PetsLaunched());
}

/* The restart meets a deaf pet that can't be ended either: the closing gives
   it up, and the new run gathers it instead of launching. */
bool UnendableArrange()
{
    StoreAll({100, 80, 1, 1, 333, 1});
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    return Require(FailTerminateProcess(), "TerminateProcess made to fail");
}
void UnendableAct()
{
    if (!StartRun() || !Require(AllPainted(1, 20000), "1 painted pet")) return;
    HWND pet = Pets()[0];
    Require(ShiftCalendar(120), "the calendar moves on");
    double shifted = Now();
    /* The next pass restarts: the exit command's 5 s, the end's 5 s, the
       window's 0.5 s, then the new run gathers the pet and paints it. */
    if (!Require(PaintsStall(pet, 10 + 1000 + 250), "the restart is closing the pet from the next pass")) return;
    Require(PaintsResume(pet, 10 + 10500 + 6 * 10), "given up after its waits, and gathered by the new run");
    Require(Now() - shifted >= 10500, "given up only after the 5 s, 5 s and 0.5 s it is waited for");
    Check("pets launched: a pet window stayed, so nothing new", 1, PetsLaunched());
    Check("the run goes on", true, Running());
}

/* The restart meets a deaf pet and a deaf program that is not the pet
   program but shows a window of the pet's class and title, both started by
   hand: both are asked to exit, the pet is ended after its 5 s, and the other
   program is left running, its window given up after its 5 s and 0.5 s. The
   restart goes on, and its new run gathers that window, a pet running, and
   launches none. */
DWORD DeafPet, OtherProgram;
bool NotThePetArrange()
{
    StoreAll({100, 80, 1, 1, 333, 2});
    SetStandIn(KELOPET_IGNORE_EXIT, 1);
    OtherProgram = StartByHand(StandInNamed("notapet.exe"));
    DeafPet = StartByHand(StandInFolder() + "kelopet.exe");
    return Require(OtherProgram && DeafPet && WaitFor([] { return Pets().size() == 2; }, 10000),
                   "a deaf pet and another program's window like a pet's");
}
void NotThePetAct()
{
    double began = Now();
    if (!StartRun() || !Require(AllPainted(2, 20000), "both windows painted")) return;
    HWND other = WindowOf(OtherProgram);
    /* The closing begins at the next pass past the minute (moved on, on the
       host), and takes the 5 s of each, and the given-up window's 0.5 s. */
    double begins = ShiftCalendar(120) ? Now() - began + 15 : 61000 + 15;
    DWORD closed = (DWORD)std::max(0.0, begins + 5000 + 5500 - (Now() - began));
    if (!Require(WaitFor([] { return !ProcessRuns(DeafPet); }, Within(closed)), "the deaf pet is ended by the restart"))
        return;
    Require(PaintsResume(other, Within(5500 + 6 * 15)), "the restart goes on: its new run paints the window left");
    Check("the other program still runs", true, ProcessRuns(OtherProgram));
    Check("the run goes on", true, Running());
    Check("pets launched: the two by hand, none by the new run", 2, PetsLaunched());
}

/* The system menu's loop keeps the dialog's thread: the close has to end
   the menu, or the dialog is hidden and the process never ends. */
void MenuOpenAct()
{
    OpenSystemMenu();
    Require(WaitFor([] { return SystemMenuOpen(); }, 5000), "the system menu opens");
}

/* The move loop of a drag keeps the dialog's thread too: the close has to
   end it, and the dialog's own loop has to see its end after. */
void DragAct()
{
    StartDrag();
    Require(WaitFor([] { return Dragging(); }, 5000), "the move loop runs");
}

/* Three pets that take 900 ms over each paint: a tick of about 3 s, which
   the stop waits out. A close made in that order saves only once the worker
   has ended; the session's end saves while it still runs. */
int IdleThreads; /* the tool's threads before the run */
bool SlowPetsArrange()
{
    StoreAll({100, 80, 30, 1, 333, 3});
    SetStandIn(KELOPET_PAINT_DELAY_MS, 900);
    return true;
}
void SlowPetsAct()
{
    IdleThreads = ToolThreads();
    if (!StartRun() || !Require(AllPainted(3, 60000), "3 painted pets")) return;
    /* The first listed pet has just been painted: the tick goes on through
       the other two. */
    HWND first = Pets()[0];
    long seen = Paints(first);
    Require(WaitFor([&] { return Paints(first) > seen; }, 30000), "a tick begins");
}

bool NoThreadArrange()
{
    StoreAll({100, 80, 30, 1, 333, 2});
    return Require(FailCreateThread(), "CreateThread made to fail");
}
void NoThreadAct()
{
    Press(ID_START);
    Settle();
    Check("no worker, no run", false, Running());
    Check("pets launched", 0, PetsLaunched());
}

#define RESTART_TAKES_A_MINUTE "a restart comes a real minute after the start"

/* Another copy stuck with the settings file: the start-up's reads wait for it
   2 s in all, the close's writes 2 s and the session end's 0.5 s, and then
   read and write the file all the same. Timed over what the tool is
   responsible for: from its dialog's creation to its showing, and from the
   close's input (WM_ENDSESSION at a session's end) to the file's last
   write; each no sooner than its wait, from the process's start or that
   input. */
void StuckSettingsLock(Ending ending, DWORD waitMs)
{
    StoreAll({100, 80, 12, 0, 100, 7});
    if (!Require(HoldSettingsLock(), "the settings lock held from outside")) return;
    double t0 = Now();
    if (!StartTool()) return;
    double whole = Now() - t0, startUp = StartUpMs();
    Note("start-up: " + std::to_string((long)startUp) + " ms from the dialog's creation to its showing, " +
         std::to_string((long)whole) + " ms from the process's start");
    Require(whole >= NoSooner(2000), "the start-up waits 2 s for the file in all");
    Require(startUp >= 0 && startUp <= WaitAndWork(2000), "the start-up reads the file after those 2 s at once");
    Check("count label, as stored", CountLabel(7), Label(ID_COUNT_LABEL));
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, SESSION_SPEED);
    if (!Settle()) return;
    double t1 = Now();
    int code = ending == SESSION_END ? EndSession(30000) : CloseTool(30000);
    double ended = Now(), written = SettingsWrittenAt();
    if (ending == SESSION_END) t1 = EndSessionSentAt();
    double closing = (written >= 0 ? written : ended) - t1;
    Note("close to the last write: " + std::to_string((long)closing) + " ms, to the end " +
         std::to_string((long)(ended - t1)) + " ms");
    Check("exit code", 0, code);
    Require(closing >= NoSooner(waitMs) && closing <= WaitAndWork(waitMs),
            "the close waits " + std::to_string(waitMs) + " ms for the file in all, then writes it at once");
    Check("saved restart minutes", 12, Stored(SJIS_KEY_RESTART_MINUTES));
    Check("saved update speed", SESSION_SPEED, Stored(SJIS_KEY_UPDATE_SPEED));
    Check("saved launch count", 7, Stored(SJIS_KEY_LAUNCH_COUNT));
}

/* A copy ended while it held the settings file (killed at the session end's
   deadline, say): the next copy takes the abandoned lock as a free one and
   gives it back. Its start-up and its close have the file without waiting
   out their 2 s, and after its start-up another copy would have it at once:
   the driving side takes it then, as a third copy's close would. */
bool StartsAfterAnAbandonedLock()
{
    StoreAll({100, 80, 12, 0, 100, 7});
    if (!Require(AbandonSettingsLock(), "the settings lock left by a thread that ended holding it")) return false;
    if (!StartTool()) return false;
    double startUp = StartUpMs();
    Note("start-up: " + std::to_string((long)startUp) + " ms from the dialog's creation to its showing");
    Require(startUp >= 0 && startUp < NoSooner(2000), "the start-up has the file without waiting out its 2 s");
    Check("count label, as stored", CountLabel(7), Label(ID_COUNT_LABEL));
    Check("the file free after the start-up", true, SettingsLockFree());
    return true;
}
/* Its close, timed; this session's values in the file after it. */
void ClosesWithTheFile(const std::string& who, int (*close)(DWORD), const RECT& rect, int speed)
{
    double t0 = Now();
    Check(who + ": exit code", 0, close(30000));
    double ended = Now(), written = SettingsWrittenAt();
    double closing = (written >= 0 ? written : ended) - t0;
    Note(who + ": close to the last write: " + std::to_string((long)closing) + " ms, to the end " +
         std::to_string((long)(ended - t0)) + " ms");
    Require(closing < NoSooner(2000), who + ": the close has the file without waiting out its 2 s");
    Check(who + ": saved left edge", (int)rect.left, Stored(SJIS_KEY_POSITION_X));
    Check(who + ": saved top edge", (int)rect.top, Stored(SJIS_KEY_POSITION_Y));
    Check(who + ": saved update speed", speed, Stored(SJIS_KEY_UPDATE_SPEED));
    Check(who + ": saved launch count", 7, Stored(SJIS_KEY_LAUNCH_COUNT));
}
int CloseFirstCopy(DWORD ms)
{
    return CloseTool(ms);
}

bool SavedWhole(const FaultRow& row, const RECT& rect)
{
    return Stored(SJIS_KEY_POSITION_X) == (int)rect.left && Stored(SJIS_KEY_POSITION_Y) == (int)rect.top &&
           Stored(SJIS_KEY_RESTART_MINUTES) == row.minutes && Stored(SJIS_KEY_RESTART_ENABLED) == row.enabled &&
           Stored(SJIS_KEY_UPDATE_SPEED) == SESSION_SPEED && Stored(SJIS_KEY_LAUNCH_COUNT) == row.count;
}

/* The six keys are in the file while the worker still runs: saved before
   the stop, not after its wait. Seen in that order, since the file is read
   before the threads are counted. */
void WalkSessionEndWhilePainting(const FaultRow& row, const RECT& rect)
{
    bool saved = false;
    int code = -1;
    bool held = WatchSessionEnd(
        [&] {
            saved = saved || SavedWhole(row, rect);
            return saved && ToolThreads() > IdleThreads;
        },
        &code);
    Check("exit code after the session's end", 0, code);
    Require(saved, "the six keys in the file before the tool ended");
    Require(held, "the six keys in the file while the worker still runs: saved before the run stopped");
}

void WalkFault(const FaultRow& row)
{
    if (!row.arrange()) return;
    if (!StartTool()) return;
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, SESSION_SPEED);
    if (!Settle()) return;
    row.act();
    RECT rect = DialogRect();
    switch (row.ending) {
    case CLOSE_BOX: Check("exit code after the close", 0, CloseTool(30000)); break;
    case SESSION_END: Check("exit code after the session's end", 0, EndSession(30000)); break;
    case ANOTHER_CLOSES:
        PostToDialog(WM_CLOSE, 0, 0);
        Check("exit code after WM_CLOSE", 0, ToolEnds(30000));
        break;
    case SESSION_END_WHILE_PAINTING: WalkSessionEndWhilePainting(row, rect); break;
    }
    if (row.writable) {
        Check("saved left edge", (int)rect.left, Stored(SJIS_KEY_POSITION_X));
        Check("saved top edge", (int)rect.top, Stored(SJIS_KEY_POSITION_Y));
        Check("saved restart minutes", row.minutes, Stored(SJIS_KEY_RESTART_MINUTES));
        Check("saved restart box", row.enabled, Stored(SJIS_KEY_RESTART_ENABLED));
        Check("saved update speed", SESSION_SPEED, Stored(SJIS_KEY_UPDATE_SPEED));
        Check("saved launch count", row.count, Stored(SJIS_KEY_LAUNCH_COUNT));
    } else {
        Check("what can't be written stays as it was", Before, SettingsBytes());
    }
    if (row.after) row.after();
}

#define NO_MISSING_FOLDER_ON_WINE "the real exe can't be started from a folder that doesn't exist"
#define NO_START_PAST_MAX_PATH_ON_WINE                                                                                 \
    "Wine, as Windows without a long-path manifest, starts no program from a path of 260 characters or more "          \
    "(CreateProcessW fails); the layer's row Profile.CallsTakeAPathShorterThanMaxPath runs the calls there"
#define TERMINATE_CANT_FAIL_ON_WINE "TerminateProcess can't be made to fail for a real pet"
#define CREATE_THREAD_CANT_FAIL_ON_WINE "CreateThread can't be made to fail in the real exe"

// clang-format off
const FaultRow FAULTS[] = {
    Fault("PetHungInPaint", BOTH)                                                     .Arrange(HungArrange).Act(HungAct).SavesBox(0).SavesCount(3),
    Fault("PetDeafToExitAtRestart", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE))        .Arrange(DeafArrange).Act(DeafAct).SavesMinutes(1).SavesCount(2),
    Fault("PetKilledMidRun", BOTH)                                                    .Arrange(KilledArrange).Act(KilledAct).SavesCount(3),
    Fault("LayoutPressedWhileAPetHangs", BOTH)                                        .Arrange(TwoPetsArrange).Act(HungLayoutAct).SavesCount(2),
    Fault("LookAlikeClassInAnotherCase", BOTH)                                        .Arrange(LookAlikeClassArrange).Act(LookAlikeAct).SavesCount(2),
    Fault("LookAlikeTitleInAnotherCase", BOTH)                                        .Arrange(LookAlikeTitleArrange).Act(LookAlikeTitleAct).SavesCount(2),
    Fault("PetExecutableMissing", BOTH)                                               .Arrange(MissingExeArrange).Act(NoLaunchAct).SavesCount(2),
    Fault("PathWithoutTrailingBackslash", BOTH)                                       .Arrange(NoBackslashArrange).Act(NoLaunchAct).SavesCount(2),
    Fault("PathTooLong", BOTH)                                                        .Arrange(TooLongArrange).Act(BareLaunchAct).SavesCount(2),
    Fault("PathOneByteTooLong", BOTH)                                                 .Arrange(JustTooLongArrange).Act(BareLaunchAct).SavesCount(2),
    Fault("PathFillsTheBufferUnterminated", BOTH)                                     .Arrange(UnterminatedArrange).Act(BareLaunchAct).SavesCount(2),
    Fault("PathOfTypeDwordNamingNoPetFolder", BOTH)                                   .Arrange(DwordPathArrange).Act(NoLaunchAct).SavesCount(2),
    Fault("PathOfTypeBinary", BOTH)                                                   .Arrange(BinaryPathArrange).Act(LaunchedAct).SavesCount(2),
    Fault("SettingsFileReadOnly", BOTH)                                               .Arrange(ReadOnlyArrange).Act(ReadOnlyAct).Unwritable(),
    Fault("SettingsFolderMissing", HOST_ONLY(NO_MISSING_FOLDER_ON_WINE))              .Arrange(FolderMissingArrange).Act(DefaultsLoaded).After(FolderMissingAfter).Unwritable(),
    Fault("SettingsPathIsAFolder", BOTH)                                              .Arrange(PathIsAFolderArrange).Act(DefaultsLoaded).After(PathIsAFolderAfter).Unwritable(),
    Fault("ProgramInADeepFolder", HOST_ONLY(NO_START_PAST_MAX_PATH_ON_WINE))          .Arrange(DeepAsciiArrange).Act(DefaultsLoaded).Unwritable(),
    Fault("ProgramInADeepJapaneseFolder", BOTH)                                       .Arrange(DeepShiftJisArrange).Act(StoredCountRead).SavesMinutes(12).SavesBox(0).SavesCount(7),
    Fault("SessionEndedByWindows", BOTH)                                              .Arrange(StoreDefaults).Act(NothingAct).EndedBy(SESSION_END),
    Fault("SessionEndedWhilePetsPaintSlowly", BOTH)                                   .Arrange(SlowPetsArrange).Act(SlowPetsAct).SavesCount(3).EndedBy(SESSION_END_WHILE_PAINTING),
    Fault("ClosedWhileTheSystemMenuIsOpen", BOTH)                                     .Arrange(StoreDefaults).Act(MenuOpenAct).EndedBy(ANOTHER_CLOSES),
    Fault("SessionEndedWhileTheSystemMenuIsOpen", BOTH)                               .Arrange(StoreDefaults).Act(MenuOpenAct).EndedBy(SESSION_END),
    Fault("ClosedDuringADrag", BOTH)                                                  .Arrange(StoreDefaults).Act(DragAct).EndedBy(ANOTHER_CLOSES),
    Fault("SessionEndedDuringADrag", BOTH)                                            .Arrange(StoreDefaults).Act(DragAct).EndedBy(SESSION_END),
    Fault("SettingsFileTruncated", BOTH)                                              .Arrange(TruncatedArrange).Act(TruncatedAct),
    Fault("SettingsFileRandomBytes", BOTH)                                            .Arrange(RandomBytesArrange).Act(DefaultsLoaded),
    Fault("ClosedDuringLaunchPhase", BOTH)                                            .Arrange(LaunchPhaseArrange).Act(LaunchPhaseAct).After(LaunchPhaseAfter).SavesCount(4),
    Fault("ClosedDuringRestart", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE))           .Arrange(DeafArrange).Act(RestartAct).SavesMinutes(1).SavesCount(2),
    Fault("RestartMeetsAPetThatCantBeEnded", HOST_ONLY(TERMINATE_CANT_FAIL_ON_WINE))  .Arrange(UnendableArrange).Act(UnendableAct).SavesMinutes(1).SavesCount(1),
    Fault("RestartLeavesAProgramThatIsNotThePet", BOTH_LONG_ON_WINE(RESTART_TAKES_A_MINUTE)).Arrange(NotThePetArrange).Act(NotThePetAct).SavesMinutes(1).SavesCount(2),
    Fault("WorkerThreadCantBeCreated", HOST_ONLY(CREATE_THREAD_CANT_FAIL_ON_WINE))    .Arrange(NoThreadArrange).Act(NoThreadAct).SavesCount(2),
};
// clang-format on

} // namespace

SCENARIO(Faults, FAULTS, WalkFault);

ROW(Faults, SettingsLockStuckInAnotherCopyAtTheClose, BOTH)
{
    StuckSettingsLock(CLOSE_BOX, 2000);
}
ROW(Faults, SettingsLockStuckInAnotherCopyAtTheSessionsEnd, BOTH)
{
    StuckSettingsLock(SESSION_END, 500);
}
ROW(Faults, SettingsLockAbandonedIsTakenAndGivenBack, BOTH)
{
    if (!StartsAfterAnAbandonedLock()) return;
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, SESSION_SPEED);
    if (!Settle()) return;
    ClosesWithTheFile("the copy", CloseFirstCopy, DialogRect(), SESSION_SPEED);
}
/* The same with a third copy of the tool itself, started after the next
   one's start-up and closed first. */
ROW(Faults, SettingsLockAbandonedLeavesTheFileToAThirdCopy,
    WINE_ONLY("the host runs the tool in the test process, whose file-scope state holds one copy"))
{
    if (!StartsAfterAnAbandonedLock()) return;
    HWND third = StartSecondCopy();
    double startUp = StartUpMs();
    if (!Require(third != NULL, "the third copy's dialog")) return;
    Note("the third copy: start-up: " + std::to_string((long)startUp) + " ms from the dialog's creation to its showing");
    Require(startUp < NoSooner(2000), "the third copy's start-up has the file without waiting out its 2 s");
    RECT r = WindowRect(third);
    MoveWindow(third, 300, 200, r.right - r.left, r.bottom - r.top, TRUE);
    Require(WaitFor([third] { return WindowRect(third).left == 300 && WindowRect(third).top == 200; }, 5000),
            "the third copy moved");
    ClosesWithTheFile("the third copy", CloseSecondCopy, WindowRect(third), 100);
    ClosesWithTheFile("the next copy", CloseFirstCopy, DialogRect(), 100);
}
