/* The driving interface: what each backend implements, and only that, once:
   host/ on our Win32 layer (the program in this process, on the layer's
   exact clock, with fault injection) and wine/ against the real exe (a console
   driver inside the virtual desktop). The steps written once on top of it,
   and what both do with plain Win32 calls, are the scenario side
   (scenario.h).

   Every row starts in a fresh world: an empty folder of its own for the tool
   (no settings file), the stand-in pet installed as the pet program with no
   test options, no pet running. Times are the tool's milliseconds: simulated
   ones on the host, real ones under Wine. */
#ifndef TESTS_SCENARIOS_DRIVE_H
#define TESTS_SCENARIOS_DRIVE_H

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

/* ---- the world before the tool starts ----------------------------------- */

/* The settings file's path as the wide file calls take it, made by a name
   the platform can give any folder: the tool's own path beside the exe under
   Wine, and on the host the layer's, which names a Linux file. What is read
   and written there is the scenario side's (scenario.h). */
std::basic_string<WCHAR> SettingsPath();
/* The file stays readable but can't be written until the row ends; false
   where the file system can't do that. */
bool HoldSettingsReadOnly();

/* The pet program's "Path" value as raw bytes of a registry type. */
void SetPetPath(DWORD type, const std::string& bytes);
/* The stand-in's install folder, with its trailing backslash. */
std::string StandInFolder();
/* Puts the stand-in where a bare "kelopet.exe" is looked for: the tool's
   current directory. */
void PlaceStandInBesideTool();
/* The stand-in installed (host) or copied (Wine) under another file name,
   in a folder of the row's: a program that is not the pet program but shows
   the pet's window. Its path. */
std::string StandInNamed(const std::string& fileName);
/* A test option of the stand-in (tools/kelopet/kelopet.h), for pets started
   from now on. */
void SetStandIn(const char* option, DWORD value);

/* The next StartTool starts the probe build of the tool under Wine: the
   same dialog and code, with a thread inside that reads the system menu,
   which can't be read from another process there. Nothing on the host. */
void UseMenuProbe();

/* The tool copied (Wine) or its path moved (host) into nested folders, each
   named level plus its number, until the folder's path has at least bytes
   bytes; its settings file goes with it. False when that can't be made. */
bool PlaceToolInDeepFolder(const std::string& level, size_t bytes);

/* The tool copied (Wine) or its path moved (host) into a folder of this
   name, given in UTF-8, beside its own, as the file exeName; the names may
   hold characters the ANSI code page lacks. Its settings file is taken to
   be datName there. False when that can't be made. */
bool PlaceToolInFolderNamed(const std::string& utf8, const std::string& exeName = "KeloFastForward.exe",
                            const std::string& datName = "KeloFastForward.dat");
/* A file of this name, given in UTF-8, in the folder where that folder is
   made: beside the tool's folder, as the wide file calls take it. */
std::basic_string<WCHAR> BesideToolFolder(const std::string& utf8);

/* The host's clock in real time for this program, for a figure in real
   time; nothing under Wine, where time is real. Called before the tool
   starts. */
void RealTimeOnHost();
/* Whether time is real: under Wine, and on the host after RealTimeOnHost.
   Otherwise it is the host layer's exact clock. */
bool RealTime();

/* The tool runs on a system whose ANSI code page is this one, 932, 1252 or
   936: on the host the layer switches to it for the row; under Wine a check
   runs under one code page as a whole, the one its table names with
   ANSI_CODE_PAGE (scenario.h), and this says whether it is that one. */
bool UseAnsiCodePage(UINT codePage);

/* ---- the tool ----------------------------------------------------------- */

/* Starts the tool and waits for its dialog; false (and a failure) without one. */
bool StartTool();
/* The last StartTool's start-up as far as the tool is responsible for it:
   from its dialog window's creation (under Wine the first look that finds
   it, hidden, before its WM_INITDIALOG has run; every millisecond, once
   Wine has started the process) to its showing, once WM_INITDIALOG has
   run. On the host, whose exact clock stands still while a program
   starts, the whole start. -1 when it wasn't seen. */
double StartUpMs();
/* The moment the settings file was last written, on Now()'s clock, from
   its write time; -1 when the platform can't tell (the host, whose file
   times are real while its clock is simulated: there the exact clock
   stands still from a close's last write to the tool's end). */
double SettingsWrittenAt();
/* Closes the dialog by its caption's close box and waits for the process to
   end: the exit code, or -1 when it did not end within ms. */
int CloseTool(DWORD ms = 30000);
/* Ends the session as Windows does: WM_QUERYENDSESSION, then WM_ENDSESSION
   TRUE, and no WM_CLOSE. The exit code, or -1 when the tool did not end
   within ms. */
int EndSession(DWORD ms = 30000);
/* The moment the last EndSession sent WM_ENDSESSION, on Now()'s clock: where
   the tool's own part of a session's end begins (WM_QUERYENDSESSION's
   answer before it is the platform's default, a round trip a busy machine
   can make long). -1 before any. */
double EndSessionSentAt();
/* EndSession with watch polled, as WaitFor polls, while the tool handles
   WM_ENDSESSION (sent from a thread of the driver's own), until watch holds
   or the tool has ended: whether it held while the tool still ran. The exit
   code, or -1 when the tool did not end within ms, goes to *exitCode. */
bool WatchSessionEnd(const std::function<bool()>& watch, int* exitCode, DWORD ms = 30000);
/* Waits for the tool to end by itself: the exit code, or -1 when it did not
   end within ms. */
int ToolEnds(DWORD ms);
/* A second copy of the tool started from the same file, as a double
   double-click starts one: its dialog, or null where a platform can't run
   two (the host, whose one test process holds one copy's state). */
HWND StartSecondCopy();
/* Closes the second copy by its caption's close box and waits for it to
   end: its exit code, or -1 when it did not end within ms. */
int CloseSecondCopy(DWORD ms = 30000);
/* The session's end for both copies at the same moment, as Windows ends
   every program: WM_QUERYENDSESSION and WM_ENDSESSION to each from a thread
   of its own, let go together. Both exit codes (-1: not ended within ms). */
void EndSessionForBoth(int* first, int* second, DWORD ms = 30000);
/* Ends the tool's process at once, as a task manager would. */
void KillTool();
/* The tool's threads and the kernel handles it holds, counted from outside. */
int ToolThreads();
int ToolHandles();
/* What those handles are, "Event 3, Key 1, ..." where the platform can tell. */
std::string ToolHandleKinds();
/* CPU time the tool has used so far, in ms, read from Linux; -1 when it
   can't be read. Under Wine: every thread of the tool's process (Wine's
   GetProcessTimes reports only the caller's own). On the host, where the
   tool shares this process with the pets and the driver: its dialog's
   thread, and the threads started since the tool showed its dialog, or
   since the last CountToolCpuFromHere (before a Start with the pets running,
   so that the run's worker is all it adds). */
double ToolCpuMs();
void CountToolCpuFromHere();
/* CPU time the main thread of this driving program, the one the rows run
   on, has used so far, in ms: for a bare loop run there. On the host the
   thread's own CPU clock; under Wine its Linux thread's, read as the tool's
   are. -1 when it can't be read. */
double DriverCpuMs();
/* CPU time, in ms, of the threads this driving program has started since
   the last CountDriverThreadsFromHere, read as ToolCpuMs reads the tool's:
   for a loop run the tool's way, on a thread beside a dialog of its own. -1
   when it can't be read. */
void CountDriverThreadsFromHere();
double DriverThreadsCpuMs();

/* ---- input, each delivered through the dialog's thread as a user's is ---- */

void Press(int id); /* a click; refused while WS_DISABLED */
/* A system-menu entry chosen as a user does, through the opened menu; a
   greyed entry can't be chosen. Under Wine it needs UseMenuProbe. */
void PickMenu(UINT id);
/* Alt+Space: the system menu opens and, as on Windows, its loop keeps the
   dialog's thread until the menu is closed; SystemMenuOpen once it is. */
void OpenSystemMenu();
bool SystemMenuOpen();
/* The dialog's caption taken to be dragged: the move loop (WM_SYSCOMMAND
   SC_MOVE, the loop a drag of the caption runs, entered from the keyboard so
   that no button need be held) keeps the dialog's thread until Return,
   Escape or a button's release; Dragging once it is in it. */
void StartDrag();
bool Dragging();
void Scroll(int barId, int code, int position = 0);
void PostToDialog(UINT msg, WPARAM wParam, LPARAM lParam); /* as any program may */
/* A key pressed and released on a control, as when it has the focus. */
void PressKey(int id, UINT vk);
/* Sent, and handled before it returns; its answer, or -1 when not answered. */
long SendToDialog(UINT msg, WPARAM wParam, LPARAM lParam);
/* A control's handle, for the lParam of a scroll message. */
HWND Control(int id);

/* ---- reading the dialog -------------------------------------------------- */

/* A control's text as the platform keeps it, in UTF-16 (GetWindowTextW);
   Label (scenario.h) gives it in code page 932. */
std::u16string WideLabel(int id);
bool Enabled(int id); /* no WS_DISABLED */
/* MF_GRAYED and MF_DISABLED of the system-menu entry with this id, or
   0xFFFF when there is none. Under Wine it needs UseMenuProbe. */
UINT MenuEntryState(UINT id);
/* The Start and Stop commands (WM_SYSCOMMAND 1005 and 1004) the dialog has
   received since it started, counted inside the tool by the probe build
   under Wine (UseMenuProbe); -1 on the host, whose layer's pick is its own
   code and is held by its recorded calls. */
int MenuCommandsReceived();
/* The questions (BM_GETCHECK) the restart check box has had since the tool
   started, counted inside the tool by the probe build under Wine
   (UseMenuProbe); -1 on the host, whose timeline notes each
   (TimelineMoments). */
int RestartBoxQuestions();
/* One entry of a menu as the platform reports it. */
struct MenuItem {
    UINT id;          /* GetMenuItemID: the stored id, -1 for an entry with a submenu */
    UINT wID;         /* GetMenuItemInfoA's MIIM_ID */
    UINT type, state; /* its fType and fState */
    bool submenu;
    std::string text;     /* code page 932, converted from textW */
    std::u16string textW; /* GetMenuItemInfoW's */
};
/* The dialog's system menu, its top level now; the popup on its first entry
   that has one; and the system menu the platform gave the dialog, read before
   the start-up reworked it. Under Wine they need UseMenuProbe. */
std::vector<MenuItem> SystemMenu();
std::vector<MenuItem> SystemMenuPopup();
std::vector<MenuItem> PlatformSystemMenu();
bool Checked(int id);       /* BM_GETCHECK answers BST_CHECKED */
int SliderPos();            /* TBM_GETPOS */
long Ask(int id, UINT msg); /* a control's answer to a query message, -1 when none */
RECT DialogRect();
void MoveDialog(int x, int y);

/* ---- the dialog as built ---------------------------------------------------- */

/* One window as another program sees it. */
struct WindowFacts {
    int id;          /* GetDlgCtrlID */
    std::string cls; /* GetClassNameA */
    /* What a program of the A calls reads (GetWindowTextA), here on a
       system of code page 932: a peer's view, the same bytes as before the
       dialog spoke UTF-16. */
    std::string text;
    std::u16string textW; /* GetWindowTextW's */
    DWORD style, exStyle;
    RECT rect; /* the dialog: its client area; a child: in the dialog's client coordinates */
    bool byId; /* a child: GetDlgItem(dialog, id) gives this window */
};
WindowFacts DialogFacts();
std::vector<WindowFacts> DialogChildren(); /* in creation order */
/* A template rectangle (origin and size in dialog units) in pixels, as the
   dialog manager converts it. */
RECT FromDialogUnits(int x, int y, int cx, int cy);
/* The bytes of the dialog template IDD_MAIN as compiled into the tool; "" when
   it can't be found. */
std::string DialogTemplate();
/* A file of tests/data, whole; "" when it can't be read. */
std::string TestData(const char* name);

/* ---- pets ----------------------------------------------------------------- */

int PetProcesses(); /* live processes of the pet program, windows or not */
/* Pet processes started since the row began, by the tool or by hand, alive
   or not: the layer's count on the host, the stand-in's own start marks
   under Wine. */
int PetsLaunched();
void KillAllPets();

/* ---- time ------------------------------------------------------------------ */

/* Polls until condition holds; false when ms have passed first. */
bool WaitFor(const std::function<bool()>& condition, DWORD ms);
/* The same, polling every millisecond: for timing an event to the
   millisecond, at the cost of more polls. */
bool WaitForClosely(const std::function<bool()>& condition, DWORD ms);
/* Lets ms go by: for checks that something does not happen meanwhile. */
void Pass(DWORD ms);
/* Milliseconds from a fixed point. */
double Now();

/* ---- host-only controls: false under Wine, whose rows don't use them ------ */

/* For a known difference inside a row, as Wine's tests mark todo_wine. */
bool OnWine();

bool ShiftCalendar(int seconds); /* what time() answers, moved on */
bool FailCreateThread();
bool FailTerminateProcess();
/* The moments the tool called time ("time 1798761661"), Sleep ("Sleep 10")
   and EnumWindows ("EnumWindows"), posted ("PostMessageA dialog WM_COMMAND
   40001 0") and sent with a timeout ("SendMessageTimeoutA ctl1011
   BM_GETCHECK 0 0"), each with the tool's ms, from StartTimeline on: a rule
   on time is checked where the tool applies it. */
struct Moment {
    double ms;
    std::string what;
};
bool StartTimeline();
std::vector<Moment> TimelineMoments();
/* The tool's own path moved into a folder that doesn't exist. */
bool ToolInMissingFolder();
/* The desktop's size for this row; Wine's virtual desktop has one size. */
bool HostDesktopSize(int width, int height);

#endif
