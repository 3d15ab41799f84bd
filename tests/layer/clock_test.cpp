// The exact clock: time moves only when every simulated thread is blocked in
// a call of the layer, and a test sees what happens at the moment it looks.
#include <gtest/gtest.h>

#include <atomic>

#include "host/testctl.h"
#include "tests/layer/fresh_world.h"

namespace {

class ClockTest : public FreshWorld {};

CRITICAL_SECTION g_section;
std::atomic<uint64_t> g_enteredAt{0};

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
    g_enteredAt = hostctl::NowMs();
    LeaveCriticalSection(&g_section);
    return 0;
}

// A thread that waits for a critical section is blocked, not running: the
// owner's sleep inside it ends, and the waiter enters at that moment.
TEST_F(ClockTest, AWaitForACriticalSectionLetsTimeMoveOn)
{
    InitializeCriticalSection(&g_section);
    HANDLE owner = CreateThread(NULL, 0, HoldTheSectionAsleep, NULL, 0, NULL);
    hostctl::SleepSim(10);
    HANDLE waiter = CreateThread(NULL, 0, EnterTheSection, NULL, 0, NULL);
    EXPECT_EQ(WaitForSingleObject(waiter, 5000), (DWORD)WAIT_OBJECT_0);
    EXPECT_EQ(g_enteredAt.load(), 1000u);
    WaitForSingleObject(owner, 5000);
    CloseHandle(owner);
    CloseHandle(waiter);
    DeleteCriticalSection(&g_section);
}

std::atomic<int> g_steps{0};

// Wakes at 500 ms and takes a few calls of the layer to note it.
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

// A test's sleep or wait that runs out at the moment another thread wakes
// looks only after that thread has run, however the host schedules the two;
// and a wait of 0 looks once the world has settled at the moment it is made.
TEST_F(ClockTest, ATestLooksAfterWhatHappensAtTheMomentItsWaitEnds)
{
    for (int round = 0; round < 50; round++) {
        SCOPED_TRACE(round);
        hostctl::Reset();
        g_steps = 0;
        HANDLE t = CreateThread(NULL, 0, NoteAtHalfASecond, NULL, 0, NULL);
        hostctl::SleepSim(500);
        EXPECT_EQ(g_steps.load(), 1) << "seen by the end of a sleep of 500 ms";
        WaitForSingleObject(t, 1000);
        CloseHandle(t);

        g_steps = 0;
        t = CreateThread(NULL, 0, NoteAtHalfASecond, NULL, 0, NULL);
        uint64_t from = hostctl::NowMs();
        EXPECT_TRUE(hostctl::WaitUntil([] { return g_steps.load() == 1; }, 500)) << "a wait of 500 ms sees it";
        EXPECT_EQ(hostctl::NowMs() - from, 500u);
        WaitForSingleObject(t, 1000);
        CloseHandle(t);
        t = CreateThread(NULL, 0, NoteAtOnce, NULL, 0, NULL);
        EXPECT_TRUE(hostctl::WaitUntil([] { return g_steps.load() == 2; }, 0)) << "a wait of 0 sees it";
        EXPECT_EQ(hostctl::NowMs() - from, 500u) << "a wait of 0 takes no time";
        WaitForSingleObject(t, 1000);
        CloseHandle(t);
    }
}

std::atomic<HWND> g_window{nullptr};

LRESULT CALLBACK NoteWhenAsked(HWND window, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) {
        SetWindowTextA(window, "asked");
        return 0;
    }
    return DefWindowProcA(window, msg, w, l);
}

DWORD WINAPI OwnAWindow(LPVOID)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = NoteWhenAsked;
    wc.lpszClassName = "ClockTestWindow";
    RegisterClassA(&wc);
    g_window = CreateWindowExA(0, "ClockTestWindow", "", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

// A look that sends to a window's thread, whose answer wakes the test; then
// the test's own post to that thread: what the post sets off is a change,
// seen at the moment it is made, not at the wait's end.
TEST_F(ClockTest, WhatATestDoesAfterALookIsAChange)
{
    HANDLE t = CreateThread(NULL, 0, OwnAWindow, NULL, 0, NULL);
    ASSERT_TRUE(hostctl::WaitUntil([] { return g_window.load() != nullptr; }, 1000));
    HWND window = g_window;
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE(round);
        SetWindowTextA(window, "");
        EXPECT_TRUE(hostctl::WaitUntil([window] { return SendMessageA(window, WM_GETTEXTLENGTH, 0, 0) == 0; }, 0));
        uint64_t from = hostctl::NowMs();
        PostMessageA(window, WM_USER, 0, 0);
        EXPECT_TRUE(hostctl::WaitUntil([window] { return SendMessageA(window, WM_GETTEXTLENGTH, 0, 0) == 5; }, 1000));
        EXPECT_EQ(hostctl::NowMs() - from, 0u);
    }
    PostMessageA(window, WM_QUIT, 0, 0);
    WaitForSingleObject(t, 1000);
    CloseHandle(t);
}

} // namespace
