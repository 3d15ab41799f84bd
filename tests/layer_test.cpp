// The host layer's semantics that the program relies on: cross-thread sends,
// threads that wait handle nothing, and the dialog built from the compiled template.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/testctl.h"
#include "res/resource.h"

namespace {

// Runs window, message and dialog calls across threads and checks which thread handles a message,
// when a call returns and what state the window is then in. Typically a second thread makes a
// window and publishes its handle in an atomic; the test waits for the handle, acts on the window
// from its own thread, then posts WM_QUIT to end the other's message loop. The dialog tests
// compare IDD_MAIN, as built windows and as raw resource bytes, with the table kTemplate by
// position. The fixture resets the host before and after each test, so no test builds on another's
// windows.
class LayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        hostctl::Reset();
        hostctl::SetClockSpeed(20);
    }
    void TearDown() override { hostctl::Reset(); }
};

// A top-level window of the calling thread, of a class with the default procedure.
HWND MakeTopLevel(const char* cls, const char* title)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = cls;
    RegisterClassA(&wc); // fails harmlessly when the class exists
    // The style leaves out WS_VISIBLE: the window is never shown, but FindWindowA finds hidden
    // windows too.
    return CreateWindowExA(0, cls, title, 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
}

// A window owned by a thread of its own; what that thread does once the window
// exists is chosen by the test.
struct Owner {
    // PUMP goes straight to the message loop, SLEEP first blocks for blockMs, WAIT until event is
    // signalled, HELD until held is cleared. There is no default, so a test must set the mode
    // before StartOwner.
    enum Mode { PUMP, SLEEP, WAIT, HELD } mode;
    DWORD blockMs = 0;
    std::atomic<bool> held{true}; // HELD sleeps in steps while this is set
    // Written by the owner's thread; null until the window exists.
    std::atomic<HWND> window{nullptr};
    // Clock reading at the end of the block; 0 means the thread is still in it.
    std::atomic<uint64_t> blockEndedAt{0};
    HANDLE event = nullptr; // the thread WAIT waits on
};

// Answers WM_USER with the id of the thread it runs on, so the result of a send tells which thread
// handled it.
LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) return (LRESULT)GetCurrentThreadId();
    return DefWindowProcA(h, msg, w, l);
}

// Stand-in for an object to wait on: a thread that lives blockMs.
DWORD WINAPI Lives(LPVOID ms)
{
    // The pointer carries the duration itself and is never dereferenced.
    Sleep((DWORD)(uintptr_t)ms);
    return 0;
}

DWORD WINAPI OwnerThread(LPVOID arg)
{
    Owner* o = (Owner*)arg;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = OwnerProc;
    wc.lpszClassName = "OwnerClass";
    // A test that starts several owners registers the same name again; the result is ignored
    // because the class from the first call serves them all.
    RegisterClassA(&wc);
    HWND h = CreateWindowExA(0, "OwnerClass", "owner", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    // Published before the block begins, so that the test can send to the window while this thread
    // handles nothing.
    o->window = h;
    if (o->mode == Owner::SLEEP) Sleep(o->blockMs);
    if (o->mode == Owner::WAIT) WaitForSingleObject(o->event, INFINITE);
    while (o->mode == Owner::HELD && o->held) Sleep(5);
    // Taken before the first GetMessageA: a send held back by the block is answered later than
    // this reading, never before it.
    o->blockEndedAt = hostctl::NowMs();
    // GetMessageA returns 0 for WM_QUIT, which ends the loop and with it the thread.
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0)) DispatchMessageA(&m);
    return 0;
}

// The caller closes the returned handle and keeps the Owner alive for as long as the thread uses
// it.
HANDLE StartOwner(Owner* o)
{
    HANDLE t = CreateThread(NULL, 0, OwnerThread, o, 0, NULL);
    // ASSERT_TRUE can't stand in a function that returns a value, so after a timeout the handle
    // still comes back, with o->window null.
    EXPECT_TRUE(hostctl::WaitUntil([&] { return o->window.load() != nullptr; }, 5000));
    return t;
}

TEST_F(LayerTest, SendToAnotherThreadsWindowIsHandledOnThatThreadBeforeItReturns)
{
    Owner o;
    o.mode = Owner::PUMP;
    HANDLE t = StartOwner(&o);
    DWORD ownerTid = GetWindowThreadProcessId(o.window, NULL);
    // With equal ids the next check would pass even if the procedure ran on the calling thread.
    ASSERT_NE(ownerTid, GetCurrentThreadId());
    EXPECT_EQ((DWORD)SendMessageA(o.window, WM_USER, 0, 0), ownerTid);
    // The answered send shows that the owner has reached its message loop, past its last use of o,
    // so o may go out of scope without a wait for the thread.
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
        // A thread's handle is signalled when the thread ends, here after 600 ms. It must be in
        // o.event before StartOwner, as OwnerThread reads it without further synchronisation.
        if (mode == Owner::WAIT) o.event = lives = CreateThread(NULL, 0, Lives, (LPVOID)(uintptr_t)600, 0, NULL);
        HANDLE t = StartOwner(&o);

        DWORD_PTR answer = 0;
        // The limit of 100 ms runs out well inside the 600 ms block.
        EXPECT_EQ(SendMessageTimeoutA(o.window, WM_USER, 0, 0, SMTO_NORMAL, 100, &answer), 0);
        EXPECT_EQ(hostctl::PendingSends(o.window), 0) << "a timed-out send is withdrawn";

        LRESULT r = SendMessageA(o.window, WM_USER, 0, 0);
        uint64_t answeredAt = hostctl::NowMs();
        EXPECT_EQ((DWORD)r, GetWindowThreadProcessId(o.window, NULL));
        // A 0 would mean that the send was answered while the owner was still blocked, and the
        // comparison below would then pass for any time.
        ASSERT_NE(o.blockEndedAt.load(), 0u);
        EXPECT_GE(answeredAt, o.blockEndedAt.load());
        PostMessageA(o.window, WM_QUIT, 0, 0);
        // o is destroyed at the end of this pass, so the thread has to be finished first.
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
    // Whether the call may return only after the owner has made the move.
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
    // Set once the move call is back, so the test can tell a call that waits from one that has
    // finished.
    std::atomic<bool> returned{false};
};
DWORD WINAPI MakeMove(LPVOID p)
{
    MoveCall* call = (MoveCall*)p;
    call->row->move(call->window);
    call->returned = true;
    return 0;
}

// Compares all four edges, so a window with the right position but the old size doesn't match.
bool At(HWND h, RECT expected)
{
    RECT r;
    GetWindowRect(h, &r);
    return r.left == expected.left && r.top == expected.top && r.right == expected.right && r.bottom == expected.bottom;
}

TEST_F(LayerTest, MoveOfAnotherThreadsWindowWaitsForThatThreadUnlessAsynchronous)
{
    // Every row of kMoves asks for position 30, 40 and size 50 by 60, so the right edge is 30 + 50
    // = 80 and the bottom 40 + 60 = 100.
    const RECT moved = {30, 40, 80, 100};
    for (const MoveCase& row : kMoves) {
        SCOPED_TRACE(row.name);
        Owner o;
        // HELD rather than SLEEP: the test itself decides when the owner looks at its queue again,
        // however long the checks before that take.
        o.mode = Owner::HELD;
        HANDLE t = StartOwner(&o);
        RECT before;
        GetWindowRect(o.window, &before);
        // Made on a thread of its own, so that a move that waits can't hold the test.
        MoveCall call{&row, o.window};
        HANDLE mover = CreateThread(NULL, 0, MakeMove, &call, 0, NULL);
        if (row.waits) {
            // Gives a call that wrongly doesn't wait the time to return and set the flag.
            hostctl::SleepSim(500);
            EXPECT_FALSE(call.returned.load()) << "returned while the owner was held";
        } else {
            EXPECT_TRUE(hostctl::WaitUntil([&] { return call.returned.load(); }, 5000)) << "waited for the owner";
        }
        // Holds for both kinds of call: the asynchronous one has returned by now, yet its move is
        // still to be made.
        EXPECT_TRUE(At(o.window, before)) << "moved while its owner was held";
        o.held = false;
        // Polled, because the owner must first wake from its sleep step and reach GetMessageA.
        EXPECT_TRUE(hostctl::WaitUntil([&] { return At(o.window, moved); }, 5000)) << "moved once the owner pumped";
        // The mover uses call, which lives in this pass of the loop, so it must end before the
        // pass does.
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
        // NULL accepts any title.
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
        // FindWindowA takes no window to start after, so only the rows that search from the
        // beginning apply to it.
        if (!row.after) {
            EXPECT_EQ(FindWindowA(row.cls, row.title), row.expected) << row.name;
        }
    }
}

// A thread waiting for its own send's answer handles the sends made to it, so
// two threads that send to each other don't deadlock.
LRESULT CALLBACK EchoBackProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // Sends back to the window in l while the first sender is still waiting for this very answer.
    // The inner send can complete only if that sender handles messages during its wait.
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
    // A lambda without captures converts to a plain function pointer, so ctx has to come in
    // through the thread's parameter.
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
    // Belongs to the test's thread, which runs no message loop: a send to this window can be
    // handled only inside the SendMessageA below.
    HWND mine = CreateWindowExA(0, "Answer", "", 0, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
    // AnswerProc returns 41 on this thread and EchoBackProc adds 1 on the other, which makes 42.
    // Had the inner message gone to the default procedure, its 0 would give 1.
    EXPECT_EQ(SendMessageA(ctx.h, WM_USER, 0, (LPARAM)mine), 42);
    PostMessageA(ctx.h, WM_QUIT, 0, 0);
    WaitForSingleObject(t, 5000);
    CloseHandle(t);
}

TEST_F(LayerTest, PostedMessagesKeepTheirOrder)
{
    HWND h = MakeTopLevel("Queue", "");
    for (UINT i = 0; i < 5; i++) PostMessageA(h, WM_USER + i, i, 0);
    MSG m;
    for (UINT i = 0; i < 5; i++) {
        // PeekMessageA returns at once when the queue is empty, so a lost message fails the test,
        // where GetMessageA would block it.
        ASSERT_TRUE(PeekMessageA(&m, NULL, 0, 0, PM_REMOVE));
        EXPECT_EQ(m.message, WM_USER + i);
    }
}

// ---- the dialog built from the compiled template ----

struct ControlRow {
    int id;
    int classOrdinal; // as stored in the template; 0 for a class stored by name
    const char* cls;
    const char* text; // UTF-8 here; the window holds code page 932
    DWORD style;      // beyond WS_CHILD | WS_VISIBLE
    DWORD exStyle;
    int x, y, cx, cy; // dialog units
};

// The rows stand in the template's order, and the tests match controls to rows by index, since the
// three labels with id -1 can't be told apart by id. A control added to the template needs its row
// at the same place.
const ControlRow kTemplate[] = {
    {IDC_START, 0x80, "Button", "高速化スタート", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 153, 26, 50, 14},
    {IDC_LAYOUT, 0x80, "Button", "ランチャー整列", BS_PUSHBUTTON | WS_TABSTOP, 0, 153, 59, 50, 14},
    {IDC_SPEED_SLIDER, 0, "msctls_trackbar32", "Slider1", TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 0, 61, 4, 146, 18},
    {IDC_SPEED_LABEL, 0x82, "Static", "1000 ms / 回", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE, 12, 15, 42, 9},
    {-1, 0x82, "Static", "更新速度 ：", SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 0, 17, 5, 35, 8},
    {IDC_STOP, 0x80, "Button", "高速化ストップ", BS_PUSHBUTTON | WS_TABSTOP, 0, 153, 42, 50, 14},
    {IDC_COUNT_LABEL, 0x82, "Static", "100 個", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE, 83, 48, 33, 12},
    {-1, 0x82, "Static", "起動個数", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0, 83, 37, 32, 8},
    {IDC_COUNT_SPIN, 0x84, "ScrollBar", "", SBS_VERT, 0, 115, 39, 14, 21},
    {IDC_RESTART_CHECK, 0x80, "Button", "指定時間おきに、ランチャーを再起動させる", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 63, 136, 12},
    {-1, 0x82, "Static", "起動時間", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0, 19, 37, 32, 8},
    {IDC_MINUTES_LABEL, 0x82, "Static", "300 分", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE, 19, 48, 33, 12},
    {IDC_MINUTES_SPIN, 0x84, "ScrollBar", "", SBS_VERT, 0, 52, 39, 14, 21},
};

std::string Cp932(const char* utf8);

struct DialogSeen {
    std::atomic<int> initCalls{0};
    // Starts as true, so the test's check for false fails unless WM_INITDIALOG has really been
    // seen.
    std::atomic<bool> visibleDuringInit{true};
    std::atomic<HWND> focusProposal{nullptr};
    std::atomic<HWND> dialog{nullptr};
};
// The way from ProbeProc to the running test's record; it must be set before the dialog's thread
// starts.
DialogSeen* g_seen;

INT_PTR CALLBACK ProbeProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    (void)l;
    if (msg == WM_INITDIALOG) {
        g_seen->initCalls++;
        g_seen->visibleDuringInit = IsWindowVisible(h) != 0;
        // With WM_INITDIALOG, w is the control proposed for the focus, and returning TRUE accepts
        // it.
        g_seen->focusProposal = (HWND)w;
        // Stored last: once the test sees a handle here, the other fields are filled in.
        g_seen->dialog = h;
        return TRUE;
    }
    if (msg == WM_CLOSE) {
        // Makes DialogBoxParamA return 7, which RunProbeDialog passes on as the thread's exit
        // code.
        EndDialog(h, 7);
        return TRUE;
    }
    return FALSE;
}

DWORD WINAPI RunProbeDialog(LPVOID)
{
    // The template names the class msctls_trackbar32, which ICC_BAR_CLASSES registers. Without
    // this step the dialog can't be created.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
    InitCommonControlsEx(&icc);
    return (DWORD)DialogBoxParamA(hostctl::ToolInstance(), MAKEINTRESOURCEA(IDD_MAIN), NULL, ProbeProc, 0);
}

BOOL CALLBACK CollectChild(HWND h, LPARAM l)
{
    ((std::vector<HWND>*)l)->push_back(h);
    // TRUE goes on to the next child; FALSE would end the enumeration.
    return TRUE;
}

TEST_F(LayerTest, DialogFromCompiledTemplateHasItsControlsAndIsShownOnlyAfterInit)
{
    DialogSeen seen;
    g_seen = &seen;
    HANDLE t = CreateThread(NULL, 0, RunProbeDialog, NULL, 0, NULL);
    // The handle alone isn't enough, as it is stored during WM_INITDIALOG, before the dialog is
    // shown.
    ASSERT_TRUE(hostctl::WaitUntil([&] { return seen.dialog.load() && IsWindowVisible(seen.dialog); }, 5000));
    HWND dlg = seen.dialog;
    EXPECT_EQ(seen.initCalls.load(), 1);
    EXPECT_FALSE(seen.visibleDuringInit.load());
    EXPECT_EQ(seen.focusProposal.load(), GetDlgItem(dlg, IDC_START)) << "the first tab stop";

    EXPECT_EQ(hostctl::Text(dlg), Cp932("Kelo!!ペットランチャー 早送り機"));
    EXPECT_EQ((DWORD)GetWindowLongA(dlg, GWL_STYLE), (DWORD)(WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT | WS_VISIBLE));
    EXPECT_EQ(GetWindowLongA(dlg, GWL_EXSTYLE), 0);
    RECT client;
    GetClientRect(dlg, &client);
    // A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the
    // base height; the template's client area is 211 by 75 units.
    EXPECT_EQ(client.right, 211 * hostctl::DLG_BASE_X / 4);
    EXPECT_EQ(client.bottom, 75 * hostctl::DLG_BASE_Y / 8);

    std::vector<HWND> children;
    EnumChildWindows(dlg, CollectChild, (LPARAM)&children);
    // Has to stop the test on a mismatch, because the loop uses the child's index in kTemplate and
    // could read past its end.
    ASSERT_EQ(children.size(), std::size(kTemplate));
    RECT dr;
    GetWindowRect(dlg, &dr);
    for (size_t i = 0; i < children.size(); i++) {
        const ControlRow& row = kTemplate[i];
        SCOPED_TRACE("control #" + std::to_string(i + 1) + " id " + std::to_string(row.id));
        HWND c = children[i];
        char cls[64];
        GetClassNameA(c, cls, sizeof cls);
        EXPECT_STREQ(cls, row.cls);
        EXPECT_EQ(GetDlgCtrlID(c), row.id);
        EXPECT_EQ(hostctl::Text(c), Cp932(row.text));
        EXPECT_EQ((DWORD)GetWindowLongA(c, GWL_STYLE), (DWORD)(WS_CHILD | WS_VISIBLE | row.style));
        EXPECT_EQ((DWORD)GetWindowLongA(c, GWL_EXSTYLE), row.exStyle);
        RECT r;
        GetWindowRect(c, &r);
        // The client area's origin on the screen, inside the frame and below the caption. Template
        // positions count from there, while GetWindowRect gives screen coordinates.
        int ox = dr.left + hostctl::FRAME_BORDER, oy = dr.top + hostctl::FRAME_BORDER + hostctl::CAPTION_HEIGHT;
        EXPECT_EQ(r.left - ox, row.x * hostctl::DLG_BASE_X / 4);
        EXPECT_EQ(r.top - oy, row.y * hostctl::DLG_BASE_Y / 8);
        // Scales the far edge as a whole, because rounding the position and the width separately
        // can lose a pixel. If the base width were 6, x 83 and cx 33 would give 124 + 49 = 173,
        // but 116 units give 174.
        EXPECT_EQ(r.right - ox, (row.x + row.cx) * hostctl::DLG_BASE_X / 4);
        EXPECT_EQ(r.bottom - oy, (row.y + row.cy) * hostctl::DLG_BASE_Y / 8);
    }

    hostctl::CloseByUser(dlg);
    // g_seen points at seen on this stack, so the dialog's thread must end before the test
    // returns.
    EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, 7u) << "DialogBoxParamA returns what EndDialog was given";
    EXPECT_FALSE(IsWindow(dlg));
    CloseHandle(t);
}

} // namespace

// The compiled resources the host layer builds its dialogs from.
extern const unsigned char kHostResources[];
// Declared outside the unnamed namespace, where names have internal linkage and couldn't refer to
// the linked-in data.
extern const std::size_t kHostResourcesSize;

namespace {

// Puts the value together from single bytes, low byte first, so p needs no alignment: 0x34 0x12
// gives 0x1234.
uint16_t U16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
// The cast comes before the shift because a high half of 0x8000 or more would overflow a signed
// int.
uint32_t U32(const unsigned char* p) { return U16(p) | (uint32_t)U16(p + 2) << 16; }
// Past an ordinal (0xFFFF, n) or a zero-terminated UTF-16 name; the ordinal, or -1.
size_t SkipId(const unsigned char* p, int* ordinal)
{
    *ordinal = -1;
    if (U16(p) == 0xFFFF) {
        *ordinal = U16(p + 2);
        return 4;
    }
    size_t n = 0;
    while (U16(p + n)) n += 2;
    // n is the length in bytes without the terminator, hence the 2: the name AB takes 6 bytes and
    // an empty one 2.
    return n + 2;
}

// How each control of the DIALOGEX template IDD_MAIN stores its class: its
// ordinal, or 0 for a name. Empty when the template isn't found.
std::vector<int> TemplateClassOrdinals()
{
    const unsigned char* dlg = nullptr;
    // Walks the resource records one after another. Each begins with its data size and header
    // size, 4 bytes each, followed by the type and the name, which are ordinals or texts.
    for (size_t off = 0; off + 8 <= kHostResourcesSize;) {
        const unsigned char* e = kHostResources + off;
        uint32_t dataSize = U32(e), headerSize = U32(e + 4);
        int type, name;
        size_t p = 8 + SkipId(e + 8, &type);
        SkipId(e + p, &name);
        if (type == 5 /* RT_DIALOG */ && name == IDD_MAIN) dlg = e + headerSize;
        // Moves past header and data, rounded up to the next multiple of 4: a 32-byte header with
        // 5 bytes of data at offset 0 ends at 37, so the next record starts at 40.
        off = (off + headerSize + dataSize + 3) & ~(size_t)3;
    }
    std::vector<int> out;
    // An extended template starts with the words 1 and 0xFFFF. Otherwise the list stays empty and
    // the caller's size check fails.
    if (!dlg || U16(dlg) != 1 || U16(dlg + 2) != 0xFFFF) return out;
    // Two words and three 32-bit fields, 4 + 12 bytes, come before the item count at 16. The count
    // and the four words of position and size bring the fixed part to 16 + 2 + 8 = 26.
    int count = U16(dlg + 16), ord;
    size_t p = 26;
    for (int i = 0; i < 3; ++i) p += SkipId(dlg + p, &ord); // menu, class, caption
    // Point size, weight, and the italic and character set bytes. They are there only with
    // DS_SETFONT, a style the dialog test expects of this template.
    p += 6;
    p += SkipId(dlg + p, &ord); // font
    for (int i = 0; i < count; ++i) {
        p = (p + 3) & ~(size_t)3;
        // Three 32-bit fields, four words of position and size and a 32-bit id: 12 + 8 + 4 bytes
        // up to the class.
        p += 24;
        p += SkipId(dlg + p, &ord);
        out.push_back(ord < 0 ? 0 : ord);
        p += SkipId(dlg + p, &ord);
        // p is at the word that gives the length of the creation data; this skips the word and the
        // data, so 2 bytes when there is none.
        p += 2 + U16(dlg + p);
    }
    return out;
}

// Reads the resource bytes because a finished window reports its class by name, however the
// template stored it.
TEST_F(LayerTest, TemplateStoresThePredefinedClassesByOrdinal)
{
    std::vector<int> ordinals = TemplateClassOrdinals();
    ASSERT_EQ(ordinals.size(), std::size(kTemplate));
    for (size_t i = 0; i < ordinals.size(); i++)
        EXPECT_EQ(ordinals[i], kTemplate[i].classOrdinal) << "control #" << i + 1 << " id " << kTemplate[i].id;
}

TEST_F(LayerTest, DialogFailsWithoutTheCommonControlsItsTemplateNames)
{
    DialogSeen seen;
    g_seen = &seen;
    // Starts the same dialog as RunProbeDialog, but without InitCommonControlsEx.
    HANDLE t = CreateThread(
        NULL, 0,
        [](LPVOID) -> DWORD {
            return (DWORD)DialogBoxParamA(hostctl::ToolInstance(), MAKEINTRESOURCEA(IDD_MAIN), NULL, ProbeProc, 0);
        },
        NULL, 0, NULL);
    ASSERT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, (DWORD)-1);
    // The failure comes before WM_INITDIALOG, so the dialog procedure never sees that message.
    EXPECT_EQ(seen.initCalls.load(), 0);
    CloseHandle(t);
}

} // namespace

#include <iconv.h>
namespace {
std::string Cp932(const char* utf8)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // A character takes at most two bytes in code page 932 and at least one in UTF-8, so twice the
    // input's length is enough.
    std::string in(utf8), out(in.size() * 2 + 4, '\0');
    char* ip = &in[0];
    char* op = &out[0];
    size_t il = in.size(), ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // iconv lowers ol by what it writes. Three kana are 9 bytes of UTF-8: the buffer has 22, 16
    // stay unused, and 6 are kept.
    out.resize(out.size() - ol);
    return out;
}
} // namespace
