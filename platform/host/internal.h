/* Shared state of the host layer, for its Win32 surface (win32/) and its test
   controls (testctl/).

   The lock rule: the world lock (g_lock) guards every table declared here:
   windows, threads, processes, kernel handles, menus, the desktop and the
   programs. A function that touches them without taking the lock itself
   takes the caller's hold as its first parameter, a Lock& that it uses (to
   wait or unlock, or through RequireWorldLock), and nothing else marks it.
   Window procedures, dialog procedures and thread routines always run with
   the lock released. A subsystem whose state stands apart from those tables
   keeps a leaf lock of its own, in its state (g_clock.lock, g_modulePath.lock,
   g_registry.lock, g_recording.lock) or beside its calls (profile.cpp's): it
   is taken after the world lock if at all, held only around that subsystem's
   own state, and never while calling out of it. The fault switches are
   atomic and need none. */
#ifndef PLATFORM_HOST_INTERNAL_H
#define PLATFORM_HOST_INTERNAL_H

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/win32.h"

namespace host {

typedef std::unique_lock<std::mutex> Lock;
extern std::mutex g_lock;
/* Woken whenever a kernel object (thread, process) becomes signalled. */
extern std::condition_variable g_kernelCv;

/* Abort unless lk holds the world lock (or the given leaf lock): the check
   behind every Lock& that is not otherwise used. */
void RequireWorldLock(Lock& lk);
void RequireHeld(Lock& lk, std::mutex& lock);

struct Process;
struct ThreadRec;

/* A message sent to another thread's window, waiting to be handled there. */
struct SendRec {
    HWND hwnd;
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool started = false;
    bool done = false;
    ThreadRec* sender = nullptr;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT periodMs;
    double nextDueMs;
};

struct ThreadRec {
    DWORD tid = 0;
    Process* proc = nullptr;
    uint64_t generation = 0;
    std::condition_variable cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SendRec>> incoming;
    std::vector<std::shared_ptr<SendRec>> handling; /* sends being handled, innermost last */
    std::vector<Timer> timers;
    bool quit = false; /* PostQuitMessage: a WM_QUIT once nothing else is queued */
    int quitCode = 0;
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    std::thread thread; /* threads the layer started; empty for foreign ones */
    bool joined = false;
    bool killed = false;
    /* For SMTO_ABORTIFHUNG: when the thread last looked at its queue, and whether it waits there now. */
    double lastPumpMs = 0;
    bool waitingForMessages = false; /* ended by a reset of the world at its next blocking call */
    /* The scheduler's view (scheduler.cpp): counted among the simulated
       threads; blocked until woken or until wakeAtMs, on waitCv, in the call
       named by blockedIn. */
    bool counted = false;
    bool blocked = false;
    double wakeAtMs = 0;
    std::condition_variable* waitCv = nullptr;
    const char* blockedIn = "";
    /* A test's wait for a condition (hostctl::WaitUntil): waiting for the
       world to settle, or looking at it; and, for any thread, whether what
       it runs now was set off only by such a look. */
    bool awaitsChange = false;
    bool observing = false;
    /* A test's sleep or wait: at its deadline it wakes after the threads due
       at the same moment (scheduler.cpp). */
    bool looksLast = false;
    bool wokeByDeadline = false; /* its last wake-up was its deadline's */
    bool runsForAnObserver = false;
    /* A menu's modal loop on this thread: the window that opened it, and
       whether it has been told to end (WM_CANCELMODE). */
    HWND menuOwner = nullptr;
    /* The window in the move/size loop on this thread, or null (move_size.cpp). */
    HWND moveSizeOwner = nullptr;
    bool menuEnded = false;
};

struct Process {
    DWORD pid = 0;
    bool terminated = false;
    DWORD exitCode = STILL_ACTIVE;
    std::vector<ThreadRec*> threads;
    bool created = false; /* started by CreateProcessA */
    std::string image;    /* the executable's path it was started from, in the ANSI code page */
    /* Its module: the instance handle its entry gets, and the compiled
       resources (the bytes of a .res file) found under it; not owned. */
    HINSTANCE instance = nullptr;
    const unsigned char* resources = nullptr;
    size_t resourcesSize = 0;
    /* The timeBeginPeriod requests in force, by period (clock.cpp). */
    std::vector<UINT> timerPeriods;
};

struct Window {
    HWND hwnd = nullptr;
    std::string className; /* as registered */
    std::u16string text;   /* in UTF-16, as Windows keeps it; the A calls convert */
    /* Made by a W call (DialogBoxParamW: the dialog and its controls): its
       procedure takes its text messages in UTF-16, an ANSI window's in the
       ANSI code page. */
    bool unicode = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect = {0, 0, 0, 0}; /* outer rectangle; relative to the parent's client area for children */
    int id = 0;
    HWND parent = nullptr;
    ThreadRec* thread = nullptr;
    WNDPROC proc = nullptr;
    DLGPROC dlgProc = nullptr;
    HINSTANCE instance = nullptr;
    bool needsPaint = false;
    HMENU sysMenu = nullptr;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    /* controls */
    int check = 0;
    int rangeMin = 0, rangeMax = 100, pos = 0;
    /* minimised (placement.cpp): the rectangle to restore */
    bool iconic = false;
    RECT normalRect = {0, 0, 0, 0};
    /* dialogs */
    bool isDialog = false;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
};

/* A modal loop's end on a WM_QUIT it took: the message goes back to the front
   of the queue, for the thread's own loop. */
void LeaveQuit(Lock& lk, ThreadRec* self, const MSG& quit);

/* Messages the layer posts to itself for test input; above the registered-message range. */
enum : UINT {
    HOSTMSG_CLICK = 0xFF00,
    HOSTMSG_SCROLL, /* wParam code, lParam position */
    HOSTMSG_SYSPICK,
    HOSTMSG_RUN,  /* wParam function, lParam argument */
    HOSTMSG_MOVE, /* a move of another thread's window, done by its owner; see PackMove */
};

/* ---- threads (threads.cpp) ---- */
ThreadRec* Self(Lock& lk);
/* The calling thread's record, without making one: null for a thread the
   layer doesn't know yet. */
ThreadRec* CurrentThreadIfKnown(Lock& lk);
[[noreturn]] void ExitCurrentThread(Lock& lk, ThreadRec* self, DWORD code);
ThreadRec* StartThread(Lock& lk, Process* p, void (*body)(void*), void* arg);
/* Thread and process ids, from one sequence. */
DWORD NextId(Lock& lk);
/* ---- the scheduler (scheduler.cpp) ---- */
/* No deadline. */
const double kForeverMs = 1e300;
/* Blocks the calling thread on cv until something wakes it (Wake) or
   simulated time reaches untilMs; in names the call, for a deadlock's report.
   Returns at once when untilMs has come. The caller tests its condition
   again, since a wake-up says only that something changed. */
void BlockUntil(Lock& lk, ThreadRec* self, std::condition_variable& cv, double untilMs, const char* in);
/* Makes a blocked thread run again; nothing when it runs. */
void Wake(Lock& lk, ThreadRec* t);
/* Every thread blocked on a kernel object (g_kernelCv). */
void WakeKernelWaiters(Lock& lk);
/* For a test's wait: blocks the calling thread until the world has settled
   after something happened in it (every other thread blocked again): true;
   or until untilMs has come and the world has settled at that moment (at
   once, when it has come already): false. What the caller set off while
   observing doesn't count. */
bool AwaitChange(Lock& lk, ThreadRec* self, double untilMs);
/* A thread joins the simulated threads when it starts (or makes its first
   call) and leaves them when it ends. */
void CountThread(Lock& lk, ThreadRec* t);
void UncountThread(Lock& lk, ThreadRec* t);
void ResetScheduler(Lock& lk);
extern std::vector<std::unique_ptr<ThreadRec>> g_threads;
void ResetThreads(Lock& lk);
void JoinAllThreads();

/* ---- processes (processes.cpp) ---- */
/* The process of the test's own threads; never terminated by the layer. */
enum : DWORD { TEST_PROCESS_ID = 8 };
Process* TestProcess(Lock& lk);
/* Ends the calling thread if its process has been terminated. */
void CheckTerminated(Lock& lk, ThreadRec* self);
void EndProcess(Lock& lk, Process* p, DWORD code);
typedef int (*ProgramMainFn)(HINSTANCE, HINSTANCE, LPSTR, int);
struct ProgramEntry {
    std::string path;
    ProgramMainFn main;
};
extern std::map<DWORD, std::unique_ptr<Process>> g_processes;
extern std::vector<ProgramEntry> g_programs; /* what CreateProcessA can start */
extern int g_processesStarted;
void ResetProcesses(Lock& lk);
/* Forgets the program under test (testctl/processes.cpp). */
void ResetProgram(Lock& lk);

/* ---- kernel handles (handles.cpp) ---- */
/* A mutex, named or not: its owning thread and how often it has taken it. */
struct MutexRec {
    std::string name;
    ThreadRec* owner = nullptr;
    int count = 0;
};
/* An open file (files.cpp): its descriptor, closed with the last handle;
   the access it was opened for and the sharing it allows, which every
   later open of the same file (its device and inode) is held to. */
struct FileRec {
    int fd = -1;
    DWORD access = 0, share = 0;
    uint64_t dev = 0, ino = 0;
    ~FileRec();
};
/* Opens the file at a UTF-8 path as CreateFileW does, for GENERIC_READ
   and/or GENERIC_WRITE, with the sharing given, OPEN_EXISTING, OPEN_ALWAYS
   or CREATE_ALWAYS; null with *error set (ERROR_SHARING_VIOLATION when an
   open of the file's doesn't allow it, the file then left as it was). */
std::shared_ptr<FileRec> OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD* error);
struct KernelHandle {
    ThreadRec* thread = nullptr;
    Process* process = nullptr;
    std::shared_ptr<MutexRec> mutex;
    std::shared_ptr<FileRec> file;
    DWORD access = 0;
    DWORD ownerPid = 0;
};
HANDLE NewKernelHandle(Lock& lk, ThreadRec* thread, Process* process, DWORD access);
/* Null for a handle that isn't open. */
KernelHandle* FindKernelHandle(Lock& lk, HANDLE handle);
int KernelHandleCount(Lock& lk, DWORD ownerPid);
void CloseProcessHandles(Lock& lk, DWORD ownerPid);
void ResetHandles(Lock& lk);

/* ---- fault switches (faults.cpp) ---- */
struct FaultSwitches {
    std::atomic<bool> createThread{false};
    std::atomic<bool> openProcess{false};
    std::atomic<bool> terminateProcess{false};
    std::atomic<bool> regCreateKey{false};
    std::atomic<UINT> missingCodePage{0};
};
extern FaultSwitches g_faults;
void ResetFaults();

/* ---- recording (recording.cpp) ---- */
/* A moment of the timeline: the simulated ms of a call, and what it was. */
struct NotedMoment {
    double simMs;
    std::string what;
};
struct Recording {
    std::mutex lock;
    bool on = false;
    std::vector<std::string> lines;
    bool timelineOn = false;
    std::vector<NotedMoment> timeline;
};
extern Recording g_recording;
/* Appends one printf-formatted line to the recording when it is on; the
   formatting is skipped when it is off. */
void RecordCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool RecordingOn();
/* Notes a moment on the timeline when it is on. */
bool TimelineOn();
void NoteMoment(double simMs, const std::string& what);
void ResetRecording();

/* ---- ASCII text (strings.cpp) ---- */
/* The layer's one case fold: ASCII letters only, every other byte (a
   Shift-JIS byte among them) as it is. */
char AsciiLower(char c);
std::string Lower(const std::string& s);
bool SameTextIgnoringCase(const std::string& a, const std::string& b);
/* Uppercase hex digits of the bytes, two per byte; HexText of a string's
   bytes up to its terminating zero ("88CA927558"). */
std::string HexBytes(const void* data, size_t size);
std::string HexText(const char* text);
/* The hex of a wide text's code page 932 form: a W call records its text as
   the same call's A form would on a Japanese system. */
std::string HexOfCp932(const std::u16string& text);

/* ---- code pages (codepage.cpp) ---- */
/* The host's file system names files in UTF-8; the program's ANSI calls
   speak code page 932, its wide calls UTF-16. */
std::string Cp932ToUtf8(const std::string& s);
/* '?' for each character code page 932 lacks, and *exact false then; with
   bestFit, a look-alike where Windows' best fit has one. */
std::string Utf16ToCp932(const std::u16string& s, bool* exact, bool bestFit = true);
/* The first byte of a double-byte character of code page 932. */
bool IsCp932LeadByte(unsigned char c);
std::u16string Cp932ToUtf16(const std::string& s);
std::string Utf16ToUtf8(const std::u16string& s);
std::u16string Utf8ToUtf16(const std::string& s);
std::u16string WideText(const WCHAR* s); /* up to its terminator */
/* The ANSI code page, 932 unless a test switches it to 1252 or 936
   (testctl.h), and the ANSI forms in it: the program's A calls and CP_ACP
   speak it. */
UINT AnsiCodePage();
void SetAnsiCodePageNow(UINT codePage);
std::string AnsiToUtf8(const std::string& s);
std::string Utf16ToAnsi(const std::u16string& s, bool* exact); /* '?' as Utf16ToCp932 */
std::u16string AnsiToUtf16(const std::string& s);
/* The first byte of a double-byte character of the ANSI code page. */
bool IsAnsiLeadByte(unsigned char c);
/* The same in code page 932, 936 or 1252, named; the layer has no other. */
bool IsKnownCodePage(UINT codePage);
std::u16string CodePageToUtf16(UINT codePage, const std::string& s);
std::string Utf16ToCodePage(UINT codePage, const std::u16string& s, bool* exact, bool bestFit = true);

/* ---- clock (clock.cpp) ---- */
struct Clock {
    std::mutex lock; /* for the fields below but the two atomics */
    /* Exact: time moves only as the scheduler moves it (exactNowMs, written
       with the world lock held). Otherwise the host's time since realBase. */
    std::atomic<bool> exact{true};
    std::atomic<double> exactNowMs{0.0};
    std::chrono::steady_clock::time_point realBase = std::chrono::steady_clock::now();
    int64_t calendarShift = 0;       /* seconds added to what time() answers */
    std::vector<int> periodRequests; /* +n for timeBeginPeriod(n), -n for timeEndPeriod(n) */
};
extern Clock g_clock;
bool ExactClock();
double SimNowMs();
/* Moves the exact clock forward to ms (never back). */
void SetSimNow(Lock& lk, double ms);
/* Windows' timer tick at its default resolution: 64 a second. */
const double kTimerTickMs = 15.625;
/* When a Sleep or a timed wait of ms made now by self ends: at a tick of its
   process's timer, ceil(ms / period) ticks after the last one (so a wait can
   end up to a tick sooner than ms), the period being the default tick
   unless a timeBeginPeriod of the process is in force; at 1 ms, ms from now.
   kForeverMs for INFINITE. */
double TimerDeadline(Lock& lk, ThreadRec* self, DWORD ms);
/* On the real-time clock: the time point simMs from now, capped at 20 ms. */
std::chrono::steady_clock::time_point RealDeadline(double simMs);
void ResetClock(bool exact);

/* ---- windows (windows.cpp) ---- */
/* The non-client frame of a captioned window: a border on every side and a
   caption above; and the base units of the dialog manager's template font
   (about what a 9-point Japanese UI font gives at 96 dpi). */
enum { FRAME_BORDER = 3, CAPTION_HEIGHT = 18, DLG_BASE_X = 6, DLG_BASE_Y = 12 };
/* The window's record, or null. */
Window* FindWindowRec(Lock& lk, HWND h);
/* The same for a window a call was handed: null with ERROR_INVALID_WINDOW_HANDLE. */
Window* LookUpWindow(Lock& lk, HWND h);
void DestroyWindowsOf(Lock& lk, ThreadRec* t);
/* Drops a window and its children from the tables, with no messages. */
void RemoveWindow(Lock& lk, HWND h);
void ResetWindows(Lock& lk);
/* Unregisters a process's classes, as its end does. */
void ForgetClassesOf(Lock& lk, DWORD pid);
std::string Describe(Lock& lk, HWND h);
RECT ScreenRect(Lock& lk, const Window* w);
extern int g_desktopWidth, g_desktopHeight;
enum { DEFAULT_DESKTOP_WIDTH = 1024, DEFAULT_DESKTOP_HEIGHT = 768 };
/* The work area as SPI_SETWORKAREA set it, the desktop less a taskbar at a
   side of it; the whole desktop while unset (placement.cpp). */
extern bool g_workAreaSet;
extern RECT g_workArea;
RECT WorkArea(Lock& lk);
/* A window's new outer rectangle as the two halves of a HOSTMSG_MOVE, and its
   application on the owner's thread. */
void PackMove(int x, int y, int width, int height, WPARAM* w, LPARAM* l);
void ApplyMove(HWND h, WPARAM w, LPARAM l);
HWND NewWindow(Lock& lk, DWORD exStyle, const std::string& cls, const std::u16string& title, DWORD style, RECT rect,
               HWND parent, int id, HINSTANCE instance, WNDPROC* procOut, bool unicode = false);
/* A window's text for a buffer of size units (bytes in the ANSI code page,
   whole characters only), with its terminator; the count copied. */
int CopyAnsiText(const std::u16string& text, LPSTR buffer, WPARAM size);
int CopyWideText(const std::u16string& text, LPWSTR buffer, WPARAM size);
/* WM_SETTEXT or WM_GETTEXT as DefWindowProc handles it, its lParam in UTF-16
   (wide) or in the ANSI code page. */
LRESULT DefaultTextMessage(HWND h, UINT msg, WPARAM w, LPARAM l, bool wide);
/* WM_SETTEXT or WM_GETTEXT sent in the caller's form (wide: UTF-16), as
   Windows delivers it: converted to the form of the window's own procedure
   where the two differ. */
LRESULT SendTextMessage(HWND h, UINT msg, WPARAM w, LPARAM l, bool wide);

/* ---- messages (messages.cpp) ---- */
/* Sends without recording; timeoutMs INFINITE waits for the answer. */
LRESULT SendInternal(HWND h, UINT msg, WPARAM w, LPARAM l, DWORD timeoutMs = INFINITE, bool* timedOut = nullptr,
                     bool abortIfHung = false);
bool PostInternal(HWND h, UINT msg, WPARAM w, LPARAM l);
/* Queues a send that nobody waits for: the owner handles it with its other
   sends, the next time it looks at its queue (SendNotifyMessage). */
bool NotifyInternal(HWND h, UINT msg, WPARAM w, LPARAM l);
/* What GetMessageA and PeekMessageA are asked to take: the messages of one
   window and its children (null: any, and the thread's own), within a range
   of message numbers (0, 0: all). Sends are handled whatever it says. */
struct MessageFilter {
    HWND window = nullptr;
    UINT first = 0, last = 0;
    bool Takes(Lock& lk, HWND h, UINT msg) const;
};
/* Handles every pending send, then takes one posted or generated message
   that the filter takes; false when the thread would have to wait. With
   wait, blocks until there is something. Returns WM_QUIT in msg when a quit
   was asked for. */
bool NextMessage(Lock& lk, ThreadRec* self, MSG* msg, bool wait, bool remove,
                 const MessageFilter& filter = MessageFilter());
bool HandleOneSent(Lock& lk, ThreadRec* self);
LRESULT CallProc(HWND h, WNDPROC proc, UINT msg, WPARAM w, LPARAM l);
/* DefWindowProc in the window's own form, A or W: what the system classes'
   procedures and the dialog manager fall back to. */
LRESULT NativeDefWindowProc(HWND h, UINT msg, WPARAM w, LPARAM l);
/* The window's own form of a text message: UTF-16 for a Unicode window
   (made by a W call), the ANSI code page for an ANSI one; false for no
   window (windows.cpp). */
bool IsUnicode(HWND h);
void CompleteSends(Lock& lk, ThreadRec* t);

/* ---- controls and dialogs (controls.cpp, dialog.cpp) ---- */
/* A DIALOGEX template as the dialog manager reads it: positions and sizes in
   dialog units, texts in UTF-16 as the template holds them, an item's class
   by name (an ordinal class turned into its name). */
struct DialogItem {
    DWORD style, exStyle;
    int x, y, cx, cy, id;
    std::string cls;
    std::u16string text;
};
struct DialogTemplate {
    DWORD style = 0, exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    std::vector<DialogItem> items;
};
/* Reads a compiled template; false when it isn't DIALOGEX or is cut short. */
bool ParseDialogTemplate(const unsigned char* data, size_t size, DialogTemplate* out);
bool LookupSystemClass(Lock& lk, const std::string& name, std::string* canonical, WNDPROC* proc);
LRESULT CALLBACK DialogWndProc(HWND h, UINT msg, WPARAM w, LPARAM l);
void ResetControls(Lock& lk);

/* ---- menus (menus.cpp) ---- */
HMENU StandardSystemMenu(Lock& lk);
void FreeMenu(Lock& lk, HMENU m);
bool MenuCommandEnabled(HMENU m, UINT id, bool* found);
void ResetMenus(Lock& lk);
/* The system menu opened from the keyboard (WM_SYSCOMMAND SC_KEYMENU): the
   menu's modal loop, which keeps the thread until the menu ends. */
void TrackSystemMenu(HWND window);
/* The move/size loop of WM_SYSCOMMAND SC_MOVE and SC_SIZE (move_size.cpp). */
void TrackMoveSize(HWND window);

/* ---- resources (resources.cpp) ---- */
/* Finds a resource by numeric type and name among those of the module whose
   instance handle is given. */
bool FindResource(Lock& lk, HINSTANCE instance, int type, int name, const unsigned char** data, size_t* size);
std::string FromUtf16(const uint16_t* s, size_t n); /* to code page 932 */

/* ---- iteration helpers ---- */
extern std::map<uintptr_t, std::unique_ptr<Window>> g_windows;
extern std::vector<HWND> g_topLevel; /* creation order */

/* ---- module (module.cpp) ---- */
/* What GetModuleFileNameA(NULL, ...) reports: the host binary's own path
   until a test names one (set), and a failure when that is null. */
struct ModulePath {
    std::mutex lock;
    bool set = false;
    bool null = false;
    std::string path;
};
extern ModulePath g_modulePath;

/* ---- registry (registry.cpp) ---- */
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
struct RegValue {
    DWORD type;
    std::string bytes;
};
struct RegKey {
    std::map<std::string, RegKey, NoCaseLess> children;
    std::map<std::string, RegValue, NoCaseLess> values;
};
struct OpenKey {
    RegKey* key;
    REGSAM access;
};
struct Registry {
    std::mutex lock;
    RegKey currentUser;
    std::map<uintptr_t, OpenKey> handles;
};
extern Registry g_registry;
/* The key at path below from, with g_registry.lock held; null when it is
   missing and not to be created. */
RegKey* WalkKey(RegKey* from, const char* path, bool create, bool* created);
void ResetRegistry();

} // namespace host

#endif
