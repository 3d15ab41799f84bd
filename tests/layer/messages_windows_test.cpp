// The host layer's semantics that the program relies on: cross-thread sends,
// threads that wait handle nothing, and the dialog built from the compiled template.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "host/testctl.h"
#include "tests/layer/fresh_world.h"
#include "tests/layer/template_builder.h"

namespace {

class LayerTest : public FreshWorld {};

// A top-level window of the calling thread, of a class with the default procedure.
HWND MakeTopLevel(const char* cls, const char* title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = cls;
    RegisterClassA(&wc); // fails harmlessly when the class exists
    return CreateWindowExA(0, cls, title, 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
}

// A window owned by a thread of its own; what that thread does once the window
// exists is chosen by the test.
struct Owner {
    enum Mode { PUMP, SLEEP, WAIT, HELD } mode;
    DWORD blockMs = 0;
    std::atomic<bool> held{true}; // HELD sleeps in steps while this is set
    std::atomic<HWND> window{nullptr};
    std::atomic<uint64_t> blockEndedAt{0};
    HANDLE event = nullptr; // the thread WAIT waits on
};

// Handlers for the bounded-send test: one that takes 2 ms of the host's time
// and none of the program's, one that sleeps until the test lets it go.
const UINT SPINS_2_REAL_MS = WM_USER + 1, SLEEPS_UNTIL_LET_GO = WM_USER + 2;
std::atomic<bool> g_letGo{false};

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) return (LRESULT)GetCurrentThreadId();
    if (msg == SPINS_2_REAL_MS) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
        while (std::chrono::steady_clock::now() < end) {
        }
        return 1;
    }
    if (msg == SLEEPS_UNTIL_LET_GO) {
        while (!g_letGo.exchange(false)) Sleep(1);
        return 1;
    }
    return DefWindowProcA(h, msg, w, l);
}

// Stand-in for an object to wait on: a thread that lives blockMs.
DWORD WINAPI Lives(LPVOID ms)
{
    Sleep((DWORD)(uintptr_t)ms);
    return 0;
}

DWORD WINAPI OwnerThread(LPVOID arg)
{
    Owner* o = (Owner*)arg;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "OwnerClass";
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "OwnerClass", "owner", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    o->window = h;
    if (o->mode == Owner::SLEEP) Sleep(o->blockMs);
    if (o->mode == Owner::WAIT) WaitForSingleObject(o->event, INFINITE);
    while (o->mode == Owner::HELD && o->held) Sleep(5);
    o->blockEndedAt = hostctl::NowMs();
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0)) DispatchMessageA(&m);
    return 0;
}

HANDLE StartOwner(Owner* o)
{
    HANDLE t = CreateThread(NULL, 0, OwnerThread, o, 0, NULL);
    EXPECT_TRUE(hostctl::WaitUntil([&] { return o->window.load() != nullptr; }, 5000));
    return t;
}

TEST_F(LayerTest, SendToAnotherThreadsWindowIsHandledOnThatThreadBeforeItReturns)
{
    Owner o;
    o.mode = Owner::PUMP;
    HANDLE t = StartOwner(&o);
    DWORD ownerTid = GetWindowThreadProcessId(o.window, NULL);
    ASSERT_NE(ownerTid, GetCurrentThreadId());
    EXPECT_EQ((DWORD)SendMessageA(o.window, WM_USER, 0, 0), ownerTid);
    PostMessageA(o.window, WM_QUIT, 0, 0);
    CloseHandle(t);
}

// A thread blocked in Sleep or in WaitForSingleObject handles no sends: a send
// to it completes only after the block ends, and a bounded send times out.
TEST_F(LayerTest, ThreadBlockedInSleepOrWaitHandlesNoSendsUntilItReturns)
{
    for (Owner::Mode mode : {Owner::SLEEP, Owner::WAIT}) {
        SCOPED_TRACE(mode == Owner::SLEEP ? "Sleep" : "WaitForSingleObject");
        Owner o;
        o.mode = mode;
        o.blockMs = 600;
        HANDLE lives = nullptr;
        if (mode == Owner::WAIT) o.event = lives = CreateThread(NULL, 0, Lives, (LPVOID)(uintptr_t)600, 0, NULL);
        HANDLE t = StartOwner(&o);

        DWORD_PTR answer = 0;
        EXPECT_EQ(SendMessageTimeoutA(o.window, WM_USER, 0, 0, SMTO_NORMAL, 100, &answer), 0);
        EXPECT_EQ(hostctl::PendingSends(o.window), 0) << "a timed-out send is withdrawn";

        LRESULT r = SendMessageA(o.window, WM_USER, 0, 0);
        uint64_t answeredAt = hostctl::NowMs();
        EXPECT_EQ((DWORD)r, GetWindowThreadProcessId(o.window, NULL));
        ASSERT_NE(o.blockEndedAt.load(), 0u);
        EXPECT_GE(answeredAt, o.blockEndedAt.load());
        PostMessageA(o.window, WM_QUIT, 0, 0);
        EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
        CloseHandle(t);
        if (lives) CloseHandle(lives);
    }
}

// A move of another thread's window is made by that thread: the caller waits
// for it as a send waits, unless the request is asynchronous; then the owner
// makes it the next time it looks at its queue.
struct MoveCase {
    const char* name;
    BOOL (*move)(HWND);
    bool waits;
};
const MoveCase kMoves[] = {
    {"MoveWindow", [](HWND h) { return MoveWindow(h, 30, 40, 50, 60, TRUE); }, true},
    {"SetWindowPos", [](HWND h) { return SetWindowPos(h, NULL, 30, 40, 50, 60, SWP_NOZORDER | SWP_NOACTIVATE); }, true},
    {"SetWindowPos, asynchronous",
     [](HWND h) { return SetWindowPos(h, NULL, 30, 40, 50, 60, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS); },
     false},
};

struct MoveCall {
    const MoveCase* row;
    HWND window;
    std::atomic<bool> returned{false};
};
DWORD WINAPI MakeMove(LPVOID p)
{
    MoveCall* call = (MoveCall*)p;
    call->row->move(call->window);
    call->returned = true;
    return 0;
}

bool At(HWND h, RECT expected)
{
    RECT r;
    GetWindowRect(h, &r);
    return r.left == expected.left && r.top == expected.top && r.right == expected.right && r.bottom == expected.bottom;
}

TEST_F(LayerTest, MoveOfAnotherThreadsWindowWaitsForThatThreadUnlessAsynchronous)
{
    const RECT moved = {30, 40, 80, 100};
    for (const MoveCase& row : kMoves) {
        SCOPED_TRACE(row.name);
        Owner o;
        o.mode = Owner::HELD;
        HANDLE t = StartOwner(&o);
        RECT before;
        GetWindowRect(o.window, &before);
        // Made on a thread of its own, so that a move that waits can't hold the test.
        MoveCall call{&row, o.window};
        HANDLE mover = CreateThread(NULL, 0, MakeMove, &call, 0, NULL);
        if (row.waits) {
            hostctl::SleepSim(500);
            EXPECT_FALSE(call.returned.load()) << "returned while the owner was held";
        } else {
            EXPECT_TRUE(hostctl::WaitUntil([&] { return call.returned.load(); }, 5000)) << "waited for the owner";
        }
        EXPECT_TRUE(At(o.window, before)) << "moved while its owner was held";
        o.held = false;
        EXPECT_TRUE(hostctl::WaitUntil([&] { return At(o.window, moved); }, 5000)) << "moved once the owner pumped";
        EXPECT_EQ(WaitForSingleObject(mover, 5000), (DWORD)WAIT_OBJECT_0);
        PostMessageA(o.window, WM_QUIT, 0, 0);
        EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
        CloseHandle(mover);
        CloseHandle(t);
    }
}

// FindWindowA and FindWindowExA compare class and title without case, as
// Windows does; FindWindowExA goes on after the window it is given.
TEST_F(LayerTest, FindWindowIgnoresCaseAndWalksOnFromAWindow)
{
    HWND a = MakeTopLevel("FindMe", "Title");
    HWND b = MakeTopLevel("FindMe", "TITLE");
    HWND c = MakeTopLevel("FindMe", "Titles");
    // A Shift-JIS title whose second bytes are ASCII letters: they compare exactly.
    HWND sjis = MakeTopLevel("FindMe", "\x83\x41\x83\x42");
    struct Row {
        const char* name;
        const char* cls;
        const char* title;
        HWND after;
        HWND expected;
    } rows[] = {
        {"exact", "FindMe", "Title", NULL, a},
        {"class in another case", "FINDME", "Title", NULL, a},
        {"title in another case", "FindMe", "title", NULL, a},
        {"no title given", "findme", NULL, NULL, a},
        {"after the first", "FindMe", "title", a, b},
        {"after the last match", "FindMe", "title", b, NULL},
        {"a longer title is another", "FindMe", "Titles", NULL, c},
        {"Shift-JIS second bytes compare exactly", "FindMe", "\x83\x61\x83\x62", NULL, NULL},
        {"Shift-JIS title", "FindMe", "\x83\x41\x83\x42", NULL, sjis},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FindWindowExA(NULL, row.after, row.cls, row.title), row.expected) << row.name;
        if (!row.after) {
            EXPECT_EQ(FindWindowA(row.cls, row.title), row.expected) << row.name;
        }
    }
}

// A thread waiting for its own send's answer handles the sends made to it, so
// two threads that send to each other don't deadlock.
LRESULT CALLBACK EchoBackProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) return SendMessageA((HWND)l, WM_USER + 1, 0, 0) + 1;
    return DefWindowProcA(h, msg, w, l);
}
LRESULT CALLBACK AnswerProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER + 1) return 41;
    return DefWindowProcA(h, msg, w, l);
}

TEST_F(LayerTest, SenderHandlesSendsMadeToItWhileItWaits)
{
    struct Ctx {
        std::atomic<HWND> h{nullptr};
    } ctx;
    HANDLE t = CreateThread(
        NULL, 0,
        [](LPVOID p) -> DWORD {
            WNDCLASSA wc = {};
            wc.lpfnWndProc = EchoBackProc;
            wc.lpszClassName = "Echo";
            RegisterClassA(&wc);
            ((Ctx*)p)->h = CreateWindowExA(0, "Echo", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
            MSG m;
            while (GetMessageA(&m, NULL, 0, 0)) DispatchMessageA(&m);
            return 0;
        },
        &ctx, 0, NULL);
    ASSERT_TRUE(hostctl::WaitUntil([&] { return ctx.h.load() != nullptr; }, 5000));
    WNDCLASSA wc = {};
    wc.lpfnWndProc = AnswerProc;
    wc.lpszClassName = "Answer";
    RegisterClassA(&wc);
    HWND mine = CreateWindowExA(0, "Answer", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    EXPECT_EQ(SendMessageA(ctx.h, WM_USER, 0, (LPARAM)mine), 42);
    PostMessageA(ctx.h, WM_QUIT, 0, 0);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
}

// The system menu opened from the keyboard keeps its window's thread in the
// menu's loop, which still handles sends and dispatches posted messages; an
// EndDialog-like end of the window doesn't end it, WM_CANCELMODE does.
std::atomic<int> g_dispatched{0};
LRESULT CALLBACK CountingProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER + 1) g_dispatched++;
    return DefWindowProcA(h, msg, w, l);
}
DWORD WINAPI MenuOwnerThread(LPVOID arg)
{
    std::atomic<HWND>* window = (std::atomic<HWND>*)arg;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = CountingProc;
    wc.lpszClassName = "MenuOwner";
    RegisterClassA(&wc);
    *window =
        CreateWindowExA(0, "MenuOwner", "menu owner", WS_CAPTION | WS_SYSMENU, 0, 0, 50, 50, NULL, NULL, NULL, NULL);
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0)) DispatchMessageA(&m);
    return 0;
}

TEST_F(LayerTest, SystemMenuLoopKeepsTheThreadUntilCancelled)
{
    std::atomic<HWND> window{nullptr};
    HANDLE t = CreateThread(NULL, 0, MenuOwnerThread, &window, 0, NULL);
    ASSERT_TRUE(hostctl::WaitUntil([&] { return window.load() != nullptr; }, 5000));
    hostctl::OpenSystemMenu(window);
    ASSERT_TRUE(hostctl::WaitUntil([&] { return hostctl::InMenu(window); }, 5000));

    PostMessageA(window, WM_USER + 1, 0, 0);
    EXPECT_TRUE(hostctl::WaitUntil([] { return g_dispatched.load() == 1; }, 5000)) << "posted messages go on";
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 0) << "sends are handled";
    hostctl::SleepSim(200);
    EXPECT_TRUE(hostctl::InMenu(window)) << "the menu's loop keeps the thread";

    SendMessageA(window, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(hostctl::WaitUntil([&] { return !hostctl::InMenu(window); }, 5000)) << "WM_CANCELMODE ends it";
    PostMessageA(window, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0) << "back in the thread's own loop";
    CloseHandle(t);
}

TEST_F(LayerTest, PostedMessagesKeepTheirOrder)
{
    HWND h = MakeTopLevel("Queue", "");
    for (UINT i = 0; i < 5; i++) PostMessageA(h, WM_USER + i, i, 0);
    MSG m;
    for (UINT i = 0; i < 5; i++) {
        ASSERT_TRUE(PeekMessageA(&m, NULL, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, WM_USER + i);
    }
}

// ---- the dialog built from the compiled template ----
// (Its controls, texts, styles and places are the Dialog scenario's.)

struct DialogSeen {
    std::atomic<int> initCalls{0};
    std::atomic<bool> visibleDuringInit{true};
    std::atomic<HWND> focusProposal{nullptr};
    std::atomic<HWND> dialog{nullptr};
};
DialogSeen* g_seen;

INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    (void)l;
    if (msg == WM_INITDIALOG) {
        g_seen->initCalls++;
        g_seen->visibleDuringInit = IsWindowVisible(h) != 0;
        g_seen->focusProposal = (HWND)w;
        g_seen->dialog = h;
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        EndDialog(h, 7);
        return TRUE;
    }
    return FALSE;
}

// A thread that waits in its queue answers a bounded send of 1 ms: on the
// exact clock the host's time to wake it and to run a handler that blocks in
// nothing is no simulated time. A handler that sleeps past the bound still
// lets it run out.
TEST_F(LayerTest, BoundedSendToAThreadWaitingInItsQueueIsAnswered)
{
    Owner o;
    o.mode = Owner::PUMP;
    HANDLE t = StartOwner(&o);
    const struct {
        const char* handler;
        UINT msg;
        int answered;
    } rows[] = {
        {"returns at once", WM_USER, 50},
        {"spins 2 ms of real time", SPINS_2_REAL_MS, 50},
        {"sleeps until let go", SLEEPS_UNTIL_LET_GO, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.handler);
        int answered = 0;
        for (int i = 0; i < 50; i++) {
            ASSERT_TRUE(hostctl::WaitUntil([&] { return hostctl::WaitsInQueue(o.window); }, 5000));
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(o.window, row.msg, 0, 0, SMTO_NORMAL, 1, &answer)) answered++;
            if (row.msg == SLEEPS_UNTIL_LET_GO) g_letGo = true;
        }
        EXPECT_EQ(answered, row.answered);
    }
    PostMessageA(o.window, WM_QUIT, 0, 0);
    EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
    CloseHandle(t);
}

// Every call handed a window that has gone fails with ERROR_INVALID_WINDOW_HANDLE.
TEST_F(LayerTest, CallsOnAWindowThatHasGoneFailWithInvalidWindowHandle)
{
    HWND gone = MakeTopLevel("GoneClass", "gone");
    ASSERT_TRUE(DestroyWindow(gone));
    RECT r;
    char text[8];
    const struct {
        const char* call;
        bool (*fails)(HWND, RECT*, char*);
    } calls[] = {
        {"GetWindowRect", [](HWND h, RECT* r, char*) { return !GetWindowRect(h, r); }},
        {"GetClassNameA", [](HWND h, RECT*, char* t) { return GetClassNameA(h, t, 8) == 0; }},
        {"GetWindowTextA", [](HWND h, RECT*, char* t) { return GetWindowTextA(h, t, 8) == 0; }},
        {"SetWindowTextA", [](HWND h, RECT*, char*) { return !SetWindowTextA(h, "x"); }},
        {"GetWindowLongA", [](HWND h, RECT*, char*) { return GetWindowLongA(h, GWL_STYLE) == 0; }},
        {"SendMessageA", [](HWND h, RECT*, char*) { return SendMessageA(h, WM_USER, 0, 0) == 0; }},
        {"PostMessageA", [](HWND h, RECT*, char*) { return !PostMessageA(h, WM_USER, 0, 0); }},
        {"SetWindowPos", [](HWND h, RECT*, char*) { return !SetWindowPos(h, NULL, 0, 0, 1, 1, SWP_NOZORDER); }},
        {"GetWindowThreadProcessId", [](HWND h, RECT*, char*) { return GetWindowThreadProcessId(h, NULL) == 0; }},
    };
    for (const auto& c : calls) {
        SetLastError(0);
        EXPECT_TRUE(c.fails(gone, &r, text)) << c.call;
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE) << c.call;
    }
}

// A program of one dialog (resource 1): a push button, the first tab stop,
// before a static and a trackbar, which needs the common controls.
enum { PROBE_DIALOG = 1, PROBE_BUTTON = 10, PROBE_LABEL = 11, PROBE_TRACKBAR = 12 };

const Bytes& ProbeResources()
{
    static const Bytes res = [] {
        Bytes dialog = DialogHeader(DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 3, 0, 0, 120, 60, "Probe");
        DialogItem(dialog, WS_VISIBLE | WS_TABSTOP, 60, 40, 50, 14, PROBE_BUTTON, 0x0080, nullptr, "OK");
        DialogItem(dialog, WS_VISIBLE, 5, 5, 40, 10, PROBE_LABEL, 0x0082, nullptr, "label");
        DialogItem(dialog, WS_VISIBLE | WS_TABSTOP, 5, 20, 100, 15, PROBE_TRACKBAR, 0, "msctls_trackbar32", "");
        Bytes file = ResFile();
        ResEntry(file, 5 /* RT_DIALOG */, PROBE_DIALOG, dialog);
        return file;
    }();
    return res;
}

int WINAPI ProbeMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    return (int)DialogBoxParamA(instance, MAKEINTRESOURCEA(PROBE_DIALOG), NULL, ProbeProc, 0);
}

int WINAPI ProbeMainWithoutCommonControls(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return (int)DialogBoxParamA(instance, MAKEINTRESOURCEA(PROBE_DIALOG), NULL, ProbeProc, 0);
}

TEST_F(LayerTest, DialogFromCompiledTemplateIsShownOnlyAfterInit)
{
    DialogSeen seen;
    g_seen = &seen;
    hostctl::StartProgram(ProbeMain, ProbeResources().b.data(), ProbeResources().b.size());
    ASSERT_TRUE(hostctl::WaitUntil([&] { return seen.dialog.load() && IsWindowVisible(seen.dialog); }, 5000));
    HWND dlg = seen.dialog;
    EXPECT_EQ(seen.initCalls.load(), 1);
    EXPECT_FALSE(seen.visibleDuringInit.load());
    EXPECT_EQ(seen.focusProposal.load(), GetDlgItem(dlg, PROBE_BUTTON)) << "the first tab stop";

    hostctl::CloseByUser(dlg);
    EXPECT_EQ(hostctl::WaitForProgramExit(5000), 7) << "DialogBoxParamA returns what EndDialog was given";
    EXPECT_FALSE(IsWindow(dlg));
}

TEST_F(LayerTest, DialogFailsWithoutTheCommonControlsItsTemplateNames)
{
    DialogSeen seen;
    g_seen = &seen;
    hostctl::StartProgram(ProbeMainWithoutCommonControls, ProbeResources().b.data(), ProbeResources().b.size());
    EXPECT_EQ(hostctl::WaitForProgramExit(5000), -1);
    EXPECT_FALSE(hostctl::ProgramRunning()) << "it ended, and did not only time out";
    EXPECT_EQ(seen.initCalls.load(), 0);
}

} // namespace
