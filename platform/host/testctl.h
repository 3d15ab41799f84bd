/* Test controls of the host layer. Not part of the Win32 surface: only tests,
   benchmarks and the simulated programs' registration use these. */
#ifndef PLATFORM_HOST_TESTCTL_H
#define PLATFORM_HOST_TESTCTL_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/win32.h"

namespace hostctl {

/* ---- the simulated world ------------------------------------------------ */

/* Ends every simulated process and thread, destroys every window, clears the
   registry, the recording and the fault switches, and restarts the exact
   clock at 0; the caller is then one of the simulated threads, so time
   stands still while it runs. Files on disk are left alone. Call between
   tests. */
void Reset();

/* ---- clock -------------------------------------------------------------- */

/* The clock is exact: simulated time stands still while any simulated thread
   (the test's own among them) runs code, and once every one is blocked in a
   call of the layer it jumps to the earliest deadline among them. A bound on
   it is exact both ways: what comes at 60 s comes neither at 59 nor at 61,
   whatever the machine's load. Sleep, timed waits, GetTickCount, time and
   clock all follow it, Sleep and timed waits on Windows' timer (clock.cpp);
   the controls here wait to the exact moment.

   UseRealTime, right after Reset, makes it the host's real time instead, for
   a figure in real time (the benchmark, the demo). */
void UseRealTime();
/* Simulated milliseconds since Reset; ExactNowMs unrounded, for timing. */
uint64_t NowMs();
double ExactNowMs();
/* Shifts what time() answers, e.g. -3600 to set the calendar clock back. */
void ShiftCalendar(int64_t seconds);
/* Sleeps the calling (test) thread for simulated milliseconds. */
void SleepSim(uint64_t ms);
/* While one lives, the calling thread only looks at the world: what it sets
   off (a read that sends to a window's thread) doesn't count as a change for
   AwaitChange. */
struct Observing {
    Observing();
    ~Observing();
};
/* Blocks the calling thread until the world has settled after a change
   (every other thread blocked again): true; or until untilSimMs has come and
   the world has settled then: false. */
bool AwaitChange(double untilSimMs);
/* Tests pred, and again each time the world settles after a change, until it
   holds (true) or timeoutSimMs have passed (false): a change is seen at the
   simulated moment it is made, and one made at the timeout's moment counts.
   A timeout of 0 asks whether pred holds once the world has settled now.
   pred only looks. */
template <class Pred> bool WaitUntil(Pred pred, uint64_t timeoutSimMs)
{
    double end = ExactNowMs() + (double)timeoutSimMs;
    for (;;) {
        bool held, changed;
        {
            Observing looking;
            held = pred();
        }
        if (held) return true;
        changed = AwaitChange(end);
        if (!changed) {
            Observing looking;
            return pred();
        }
    }
}

/* Timer-resolution requests in order: +n for timeBeginPeriod(n), -n for timeEndPeriod(n). */
std::vector<int> TimerPeriodRequests();

/* ---- desktop ------------------------------------------------------------ */

void SetDesktopSize(int width, int height); /* default 1024 x 768 */

/* ---- the program under test --------------------------------------------- */

/* The program's path as the file system names it, in UTF-8 (GetModuleFileNameW
   gives it in UTF-16, GetModuleFileNameA in code page 932 with '?' for what
   that lacks); a null path makes them fail (0). */
void SetModuleFileName(const char* path);
/* The ANSI code page the program's A calls and CP_ACP speak: 932 (the
   default), 1252 as on a Windows set to a Western European language, or 936
   as on one set to Simplified Chinese. */
void SetAnsiCodePage(UINT codePage);

typedef int (*ProgramMain)(HINSTANCE, HINSTANCE, LPSTR, int);

/* Runs a program's entry (its WinMain, handed over by the test) on a thread of
   a fresh simulated process. resources are the bytes of the program's
   compiled .res file, what LoadIconA and DialogBoxParamA find under the
   instance its entry is given; they stay the caller's and must outlive the
   process. One program per host process: a second aborts at once, since the
   first's file-scope state would be the second's. */
void StartProgram(ProgramMain main, const void* resources, size_t resourcesSize);
/* The program's first visible dialog, or null. */
HWND WaitForDialog(uint64_t timeoutSimMs = 10000);
/* Waits for the entry to return; its result, or -1 on timeout. */
int WaitForProgramExit(uint64_t timeoutSimMs = 20000);
bool ProgramRunning();
DWORD ProgramProcessId();
/* Threads alive in the program's process, and kernel handles it holds open. */
int ProgramThreadCount();
int ProgramHandleCount();

/* ---- user input: each goes through the window's thread like real input --- */

void Click(HWND button); /* refused when WS_DISABLED */
void ScrollTrackbar(HWND trackbar, int code, int position = 0);
void ScrollBarArrow(HWND scrollBar, int code); /* a vertical scroll bar's SB_ code */
void PickSystemMenu(HWND window, UINT id);     /* refused when grayed or disabled */
void PressEscape(HWND dialog);                 /* WM_COMMAND IDCANCEL, as the dialog manager makes it */
void CloseByUser(HWND window);                 /* the caption's close box: WM_SYSCOMMAND SC_CLOSE */
/* Runs fn on the window's thread and waits for it (a synchronous poke). */
void RunOnWindowThread(HWND window, void (*fn)(void*), void* arg);
/* A window's text as kept: in code page 932, as a Japanese system's A calls
   read it, or in UTF-16. */
std::string Text(HWND window);
std::u16string TextW(HWND window);
bool Enabled(HWND window);
/* Sends that a test made but that no one has handled yet, i.e. the owner is blocked. */
int PendingSends(HWND window);
/* The window's thread waits in its queue (GetMessageA with nothing to take). */
bool WaitsInQueue(HWND window);

/* ---- simulated programs ------------------------------------------------- */

/* CreateProcessA with this application path (compared case-insensitively)
   starts main. A bare name is looked for in the folder "C:\\Work\\". */
void RegisterProgram(const char* exePath, ProgramMain main);
std::vector<DWORD> LiveProcesses(); /* processes CreateProcessA started, still alive */
void KillProcess(DWORD pid);        /* as a task manager would */
int ProcessesStarted();             /* CreateProcessA successes since Reset */

/* ---- registry (HKEY_CURRENT_USER; paths like "Software\\Vendor\\App") --- */

bool RegistryKeyExists(const std::string& path);
int RegistryValueCount(const std::string& path); /* -1 when the key is missing */
int OpenRegistryKeys();                          /* key handles not yet closed */
/* Each creates the key as needed. A string is stored with its terminating zero;
   SetRegistryValue stores exactly the bytes given. */
void SetRegistryString(const std::string& path, const char* name, const std::string& text);
void SetRegistryValue(const std::string& path, const char* name, DWORD type, const std::string& bytes);
void SetRegistryDword(const std::string& path, const char* name, DWORD value);

/* ---- recording of platform calls --------------------------------------- */

/* While on, the layer appends one line per call of interest: profile reads and
   writes, messages sent and posted by the program, windows moved, menus changed. */
void StartRecording();
std::vector<std::string> StopRecording();
/* The lines so far, leaving the recording on (nothing is lost in between). */
std::vector<std::string> TakeRecording();

/* ---- moments the program acts, on the simulated clock -------------------- */

/* While on, the layer notes every read of the calendar, by time or
   GetSystemTimeAsFileTime ("time 1798761661", the value in whole seconds),
   every call of Sleep and EnumWindows ("Sleep 10 pid 268", "EnumWindows pid
   268", with the caller's process), every message posted ("PostMessageA
   dialog WM_COMMAND 40001 0", as recorded above) and every one sent with a
   timeout, each with the simulated moment of the call. A rule on
   time is checked there, where the program applies it, and not at the moment
   a test happens to look. */
struct Moment {
    uint64_t simMs;
    std::string what;
};
void StartTimeline();
std::vector<Moment> Timeline(); /* the moments so far, leaving the timeline on */

/* ---- fault injection ---------------------------------------------------- */

void FailCreateThread(bool on);
void FailOpenProcess(bool on);
void FailTerminateProcess(bool on);
void FailRegCreateKey(bool on);
/* The system lacks this code page's table (0: none lacking): the conversion
   calls that name it fail with ERROR_INVALID_PARAMETER, unless it is the
   ANSI code page. */
void FailCodePage(UINT codePage);

} // namespace hostctl

#endif
