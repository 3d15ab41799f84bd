/* The layer's exact clock: time moves only when every simulated thread is
   blocked in a call of the layer, and a test sees what happens at the
   moment it looks. Under Wine time is real, so these rules are the
   layer's alone. */
#include <time.h>

#include "tests/layer/layer.h"

#define EXACT_CLOCK "the exact clock is the layer's: under Wine time is real"

namespace {

CRITICAL_SECTION g_section;
std::atomic<DWORD> g_enteredAt{0};

DWORD WINAPI HoldTheSectionAsleep(LPVOID)
{
    EnterCriticalSection(&g_section);
    Sleep(1000);
    LeaveCriticalSection(&g_section);
    return 0;
}

DWORD WINAPI EnterTheSection(LPVOID)
{
    EnterCriticalSection(&g_section);
    g_enteredAt = GetTickCount();
    LeaveCriticalSection(&g_section);
    return 0;
}

std::atomic<int> g_steps{0};

/* Wakes at 500 ms, or at once, and takes a few calls of the layer to note it. */
DWORD WINAPI NoteAtHalfASecond(LPVOID)
{
    Sleep(500);
    for (int i = 0; i < 5; i++) GetCurrentThreadId();
    g_steps++;
    return 0;
}
DWORD WINAPI NoteAtOnce(LPVOID)
{
    for (int i = 0; i < 5; i++) GetCurrentThreadId();
    g_steps++;
    return 0;
}
void Join(HANDLE t)
{
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
}

/* The length of a window's text, asked of its thread. */
LRESULT TextLength(HWND window)
{
    char text[16];
    return SendMessageA(window, WM_GETTEXT, sizeof text, (LPARAM)text);
}

LRESULT CALLBACK NoteWhenAsked(HWND window, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) {
        SetWindowTextA(window, "asked");
        return 0;
    }
    return DefWindowProcA(window, msg, w, l);
}

} // namespace

/* A thread that waits for a critical section is blocked, not running: the
   owner's sleep inside it ends, and the waiter enters at that moment. */
ROW(Clock, AWaitForACriticalSectionLetsTimeMoveOn, HOST_ONLY(EXACT_CLOCK))
{
    InitializeCriticalSection(&g_section);
    DWORD t0 = GetTickCount();
    HANDLE owner = CreateThread(NULL, 0, HoldTheSectionAsleep, NULL, 0, NULL);
    Sleep(10);
    HANDLE waiter = CreateThread(NULL, 0, EnterTheSection, NULL, 0, NULL);
    Check("the waiter ends", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(waiter, 5000));
    Check("it entered as the owner left, ms after the owner began", (DWORD)1000, g_enteredAt.load() - t0);
    Join(owner);
    CloseHandle(waiter);
    DeleteCriticalSection(&g_section);
}

/* A test's wait that runs out at the moment another thread wakes looks only
   after that thread has run, however the host schedules the two; a wait of
   0 looks once the world has settled at the moment it is made. */
ROW(Clock, ATestLooksAfterWhatHappensAtTheMomentItsWaitEnds, HOST_ONLY(EXACT_CLOCK))
{
    for (int round = 0; round < 50; round++) {
        std::string what = "round " + std::to_string(round) + ": ";
        g_steps = 0;
        HANDLE t = CreateThread(NULL, 0, NoteAtHalfASecond, NULL, 0, NULL);
        WaitFor([] { return false; }, 500);
        Check(what + "seen by the end of a wait of 500 ms that runs out", 1, g_steps.load());
        Join(t);

        g_steps = 0;
        t = CreateThread(NULL, 0, NoteAtHalfASecond, NULL, 0, NULL);
        DWORD from = GetTickCount();
        Require(WaitFor([] { return g_steps.load() == 1; }, 500), what + "a wait of 500 ms sees it");
        Check(what + "at 500 ms", (DWORD)500, GetTickCount() - from);
        Join(t);
        t = CreateThread(NULL, 0, NoteAtOnce, NULL, 0, NULL);
        Require(WaitFor([] { return g_steps.load() == 2; }, 0), what + "a wait of 0 sees it");
        Check(what + "a wait of 0 takes no time", (DWORD)500, GetTickCount() - from);
        Join(t);
    }
}

/* A look that sends to a window's thread, whose answer wakes the test; then
   the test's own post to that thread: what the post sets off is a change,
   seen at the moment it is made, not at the wait's end. */
ROW(Clock, WhatATestDoesAfterALookIsAChange, HOST_ONLY(EXACT_CLOCK))
{
    WindowThread owner;
    owner.cls = "LayerRows.NoteWhenAsked";
    owner.proc = NoteWhenAsked;
    if (!StartWindowThread(&owner)) return;
    HWND window = owner.window;
    for (int round = 0; round < 20; round++) {
        std::string what = "round " + std::to_string(round) + ": ";
        SetWindowTextA(window, "");
        Require(WaitFor([window] { return TextLength(window) == 0; }, 0), what + "the text cleared");
        DWORD from = GetTickCount();
        PostMessageA(window, WM_USER, 0, 0);
        Require(WaitFor([window] { return TextLength(window) == 5; }, 1000), what + "the post handled");
        Check(what + "seen at once", (DWORD)0, GetTickCount() - from);
    }
    EndWindowThread(&owner);
}

/* ---- Windows' timer ---- */

namespace {

/* A Sleep, a wait on a thread that doesn't end, or a send to a window whose
   thread doesn't answer, each bounded by ms. */
enum Timed { SLEEP, WAIT, SEND };

DWORD WINAPI SleepsUntilReleased(LPVOID p)
{
    while (!((std::atomic<bool>*)p)->load()) Sleep(5);
    return 0;
}

void Make(Timed how, DWORD ms, HANDLE thread, HWND window)
{
    DWORD_PTR answer;
    if (how == SLEEP) Sleep(ms);
    else if (how == WAIT) WaitForSingleObject(thread, ms);
    else SendMessageTimeoutA(window, WM_USER, 0, 0, SMTO_NORMAL, ms, &answer);
}

} // namespace

/* Outside timeBeginPeriod a Sleep or a timed wait ends at a tick of the
   system's timer, 64 a second: the tick ceil(ms / 15.625) after the last
   one, so it lasts up to a tick longer than asked, or, made between two
   ticks, up to a tick less. Inside it ends at its millisecond. The tick
   count steps by the tick (15 or 16 ms) either way, and wraps round a
   second after the world's start. */
ROW(Clock, SleepsAndWaitsEndAtATickOfTheTimer, HOST_ONLY(EXACT_CLOCK))
{
    Check("the tick count at the start: a second before it wraps", Hex(0xFFFFFC18), Hex(GetTickCount()));
    std::atomic<bool> release{false};
    HANDLE busy = CreateThread(NULL, 0, SleepsUntilReleased, &release, 0, NULL);
    WindowThread deaf;
    deaf.body = [](WindowThread* t) {
        while (!t->release) Sleep(5);
    };
    if (!StartWindowThread(&deaf)) return;
    const struct {
        const char* what;
        Timed how;
        bool raised; /* inside timeBeginPeriod(1) */
        DWORD after; /* ms after a tick */
        DWORD ms;
        double lasts;
    } rows[] = {
        {"Sleep(1)", SLEEP, false, 0, 1, 15.625},
        {"Sleep(15)", SLEEP, false, 0, 15, 15.625},
        {"Sleep(16): two ticks", SLEEP, false, 0, 16, 31.25},
        {"Sleep(200): thirteen ticks", SLEEP, false, 0, 200, 203.125},
        {"Sleep(250): sixteen ticks", SLEEP, false, 0, 250, 250},
        {"Sleep(1) 5 ms after a tick: the rest of it", SLEEP, false, 5, 1, 10.625},
        {"Sleep(250) 5 ms after a tick: 5 ms sooner", SLEEP, false, 5, 250, 245},
        {"a wait of 100 ms", WAIT, false, 0, 100, 109.375},
        {"a send bounded by 100 ms", SEND, false, 0, 100, 109.375},
        {"Sleep(1) inside timeBeginPeriod(1)", SLEEP, true, 0, 1, 1},
        {"Sleep(1) inside it, 5 ms after a tick", SLEEP, true, 5, 1, 1},
        {"Sleep(200) inside it", SLEEP, true, 0, 200, 200},
        {"a wait of 100 ms inside it", WAIT, true, 0, 100, 100},
        {"a send bounded by 100 ms inside it", SEND, true, 0, 100, 100},
    };
    for (const auto& row : rows) {
        Sleep(1); /* to the next tick */
        timeBeginPeriod(1);
        Sleep(row.after);
        if (!row.raised) timeEndPeriod(1);
        double from = ExactNow();
        Make(row.how, row.ms, busy, deaf.window);
        Check(std::string(row.what) + ": ms", row.lasts, ExactNow() - from);
        if (row.raised) timeEndPeriod(1);
    }

    /* The tick count over eight ticks from one, a Sleep(1) at a time inside
       timeBeginPeriod(1): it moves at each tick alone, by 15 or 16 ms. */
    Sleep(1);
    timeBeginPeriod(1);
    int steps = 0, other = 0;
    DWORD first = GetTickCount(), last = first;
    for (int i = 0; i < 125; i++) {
        Sleep(1);
        DWORD now = GetTickCount();
        if (now != last) {
            steps++;
            if (now - last != 15 && now - last != 16) other++;
        }
        last = now;
    }
    timeEndPeriod(1);
    Check("the tick count's steps over 125 ms", 8, steps);
    Check("steps of other than 15 or 16 ms", 0, other);
    Check("their sum", (DWORD)125, last - first);
    release = true;
    EndWindowThread(&deaf);
    WaitForSingleObject(busy, INFINITE);
    CloseHandle(busy);
}

CHILD(RaisesTheTimerAndSleeps)
{
    timeBeginPeriod(1);
    MakeWindow("LayerRows.Raises", nullptr, "LayerRows: the timer raised");
    Sleep(INFINITE);
    return 0;
}

/* The resolution is the process's own, as Windows 10 2004 and later keep
   it: another process's timeBeginPeriod(1) leaves this one's sleeps at the
   tick. */
ROW(Clock, TimeBeginPeriodOfAnotherProcessLeavesTheTick, HOST_ONLY(EXACT_CLOCK))
{
    PROCESS_INFORMATION child;
    if (!Require(StartChild("RaisesTheTimerAndSleeps", &child), "the child started")) return;
    if (Require(WaitFor([] { return FindWindowA(NULL, "LayerRows: the timer raised") != NULL; }, 10000),
                "the child has raised its timer")) {
        Sleep(1);
        double from = ExactNow();
        Sleep(1);
        Check("Sleep(1) here: a tick", 15.625, ExactNow() - from);
    }
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, INFINITE);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

DIFFERS(TimersKeepTheirMillisecond, PLATFORM_HOST,
        "A window's timer (SetTimer) comes at its millisecond on the layer; on Windows its WM_TIMER comes at a tick "
        "of the system's timer, as a Sleep does outside timeBeginPeriod. The programs time nothing by it: the "
        "stand-in pet's steps alone come from one.");

DIFFERS(WineIgnoresTheTimerPeriod, PLATFORM_WINE,
        "Windows ends a Sleep or a timed wait at a tick of the system's timer (64 a second) unless the process "
        "is inside timeBeginPeriod, and its tick count steps by that tick; Wine ends them at their millisecond "
        "either way (Sleep(1) lasts about 1 ms), and its tick count moves by steps of 12 to 16 ms.");

/* What the exact row above shows, with the bounds that hold in real time: a
   tick count that steps by the tick, and sleeps outside timeBeginPeriod(1)
   that last at least a tick each. */
ROW(Clock, SleepOutsideTimeBeginPeriodLastsATick, BOTH)
{
    Check("timeBeginPeriod(0)", (MMRESULT)TIMERR_NOCANDO, timeBeginPeriod(0));
    Check("timeEndPeriod(1) without a timeBeginPeriod(1): nothing to end", (MMRESULT)TIMERR_NOERROR, timeEndPeriod(1));
    Check("timeBeginPeriod(1)", (MMRESULT)TIMERR_NOERROR, timeBeginPeriod(1));
    DWORD last = GetTickCount(), smallest = 0xFFFFFFFF;
    for (int i = 0; i < 100; i++) {
        Sleep(1);
        DWORD now = GetTickCount();
        if (now != last && now - last < smallest) smallest = now - last;
        last = now;
    }
    Check("timeEndPeriod(1)", (MMRESULT)TIMERR_NOERROR, timeEndPeriod(1));
    DWORD from = GetTickCount();
    for (int i = 0; i < 32; i++) Sleep(1);
    DWORD took = GetTickCount() - from;
    Note("32 Sleep(1) outside timeBeginPeriod: " + std::to_string(took) + " ms; the tick count's least step " +
         std::to_string(smallest) + " ms");
    TODO(WineIgnoresTheTimerPeriod)
    {
        Require(smallest >= 15, "the tick count steps by a tick of the timer, 15 or 16 ms");
        /* 32 ticks, less the tick count's step and the first sleep's part of a tick. */
        Require(took >= 32 * 15.625 - 32, "32 Sleep(1) outside timeBeginPeriod last a tick each");
    }
}

/* The calendar read two ways, and the performance counter: the calendar in
   100 ns units since 1601 holds time()'s second, and it and the counter
   move on by a sleep's length. */
ROW(Clock, TheCalendarAndTheCounterMoveOnWithASleep, BOTH)
{
    LARGE_INTEGER frequency, before, after;
    Require(QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0, "the counter's frequency");
    FILETIME from, to;
    time_t seconds = time(NULL);
    GetSystemTimeAsFileTime(&from);
    QueryPerformanceCounter(&before);
    Sleep(200);
    QueryPerformanceCounter(&after);
    GetSystemTimeAsFileTime(&to);
    auto units = [](const FILETIME& t) { return (unsigned long long)t.dwHighDateTime << 32 | t.dwLowDateTime; };
    long long calendar = (long long)(units(from) / 10000000u) - 11644473600LL; /* 1601 to 1970 */
    Require(calendar - (long long)seconds >= 0 && calendar - (long long)seconds <= 1,
            "the calendar's second is time()'s");
    double counted = (double)(after.QuadPart - before.QuadPart) * 1000.0 / (double)frequency.QuadPart;
    double passed = (double)(units(to) - units(from)) / 10000.0;
    Note("Sleep(200): the counter " + std::to_string(counted) + " ms, the calendar " + std::to_string(passed) + " ms");
    Require(counted >= 199 && counted < 1000, "the counter moves on by the sleep");
    /* The calendar may step with the timer, as the tick count does. */
    Require(passed >= 184 && passed < 1000, "the calendar moves on by the sleep");
}
