/* The layer's exact clock: time moves only when every simulated thread is
   blocked in a call of the layer, and a test sees what happens at the
   moment it looks. Under Wine time is real, so these rules are the
   layer's alone. */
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
