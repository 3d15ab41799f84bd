/* Sends and posts between threads: a send to another thread's window waits
   until that thread handles it, which a thread does only while it sends or
   looks at its queue, never while it runs its own code, sleeps or waits on
   an object; posted messages keep their order; a bounded send runs out
   against an owner that doesn't answer, and at once against one Windows
   takes for hung; a move of another thread's window waits as a send does. */
#include "tests/layer/layer.h"

namespace {

/* The messages the owners below answer. */
enum : UINT {
    ASK_THREAD = WM_USER, /* answers the id of the thread that handles it */
    ENTER_STATE = WM_APP, /* the owner goes into its state, until released */
    SLEEP_UNTIL_RELEASED = WM_APP + 1,
    SPIN_UNTIL_RELEASED = WM_APP + 2,
};

/* What an owner does while it doesn't answer. */
enum State { BUSY, SLEEPING, BLOCKED, IDLE };
const char* const STATE_NAMES[] = {"busy in its code", "sleeping", "blocked in a wait", "idle in its queue"};

/* An owner of one window, and what its thread saw. */
struct Owner {
    WindowThread t;
    State state = IDLE;
    std::atomic<bool> inState{false};
    std::atomic<bool> stateEnded{false};
    HANDLE gate = NULL; /* the thread BLOCKED waits for: it ends on release */
    std::atomic<int> asked{0};
    std::atomic<bool> askedAfterStateEnded{true};
};

Owner* g_owners[4];
Owner* OwnerOf(HWND h)
{
    for (Owner* o : g_owners)
        if (o && o->t.window.load() == h) return o;
    return nullptr;
}

/* A busy thread spins until released; the guard only keeps a lost release
   from spinning for ever. On the layer's exact clock code takes no time, and
   time stands still while a thread spins, so nothing a row times can come
   to release it there: it ends by a short guard (BusyCodeTakesNoTime). */
#ifdef _WIN32
const unsigned long long SPIN_GUARD = 20000000000ULL;
#else
const unsigned long long SPIN_GUARD = 20000000ULL;
#endif
void Spin(const std::atomic<bool>& release)
{
    for (unsigned long long guard = 0; !release.load() && guard < SPIN_GUARD; ++guard) {
    }
}

void SleepUntil(const std::atomic<bool>& release)
{
    while (!release.load()) Sleep(10);
}

DWORD WINAPI Gate(LPVOID p)
{
    SleepUntil(*(std::atomic<bool>*)p);
    return 0;
}

void Hold(Owner* o)
{
    o->inState = true;
    switch (o->state) {
    case BUSY: Spin(o->t.release); break;
    case SLEEPING: SleepUntil(o->t.release); break;
    case BLOCKED: WaitForSingleObject(o->gate, INFINITE); break;
    case IDLE: break;
    }
    o->stateEnded = true;
}

LRESULT CALLBACK OwnerProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    Owner* o = OwnerOf(h);
    switch (msg) {
    case ASK_THREAD:
        if (o) {
            o->asked++;
            if (!o->stateEnded && o->state != IDLE) o->askedAfterStateEnded = false;
        }
        return (LRESULT)GetCurrentThreadId();
    case ENTER_STATE:
        if (o) Hold(o);
        return 0;
    case SLEEP_UNTIL_RELEASED:
        if (o) SleepUntil(o->t.release);
        return 1;
    case SPIN_UNTIL_RELEASED:
        if (o) Spin(o->t.release);
        return 1;
    }
    return DefWindowProcA(h, msg, w, l);
}

bool StartOwner(Owner* o, int slot, State state)
{
    o->state = state;
    o->t.cls = "LayerRows.Owner";
    o->t.proc = OwnerProc;
    g_owners[slot] = o;
    if (state == BLOCKED) o->gate = CreateThread(NULL, 0, Gate, &o->t.release, 0, NULL);
    return StartWindowThread(&o->t);
}

void EndOwner(Owner* o)
{
    o->t.release = true;
    EndWindowThread(&o->t);
    if (o->gate) {
        WaitForSingleObject(o->gate, 30000);
        CloseHandle(o->gate);
    }
    for (Owner*& slot : g_owners)
        if (slot == o) slot = nullptr;
}

/* Puts the owner in its state, inside the handler of a posted message, and
   waits until it is there. */
bool EnterState(Owner* o)
{
    if (o->state == IDLE) return true;
    PostMessageA(o->t.window, ENTER_STATE, 0, 0);
    return Require(WaitFor([o] { return o->inState.load(); }, 10000),
                   std::string("the owner ") + STATE_NAMES[o->state] + " from now");
}

/* A send made on a thread of its own, so that one that waits can't hold the row. */
struct SendCall {
    HWND window;
    UINT msg;
    LRESULT answer = 0;
    std::atomic<bool> returned{false};
    HANDLE thread = NULL;
};
DWORD WINAPI MakeSend(LPVOID p)
{
    SendCall* c = (SendCall*)p;
    c->answer = SendMessageA(c->window, c->msg, 0, 0);
    c->returned = true;
    return 0;
}
void StartSend(SendCall* c)
{
    c->thread = CreateThread(NULL, 0, MakeSend, c, 0, NULL);
}
void EndSend(SendCall* c)
{
    if (!c->thread) return;
    Require(WaitForSingleObject(c->thread, 30000) == WAIT_OBJECT_0, "the send returns");
    CloseHandle(c->thread);
}

/* Lets the owner go after ms, from a thread of its own. */
struct Release {
    Owner* owner;
    DWORD afterMs;
    HANDLE thread = NULL;
};
DWORD WINAPI ReleaseLater(LPVOID p)
{
    Release* r = (Release*)p;
    Sleep(r->afterMs);
    r->owner->t.release = true;
    return 0;
}
void StartRelease(Release* r)
{
    r->thread = CreateThread(NULL, 0, ReleaseLater, r, 0, NULL);
}
void EndRelease(Release* r)
{
    if (!r->thread) return;
    WaitForSingleObject(r->thread, 30000);
    CloseHandle(r->thread);
}

} // namespace

ROW(Messages, SendIsHandledOnTheOwnersThreadBeforeItReturns, BOTH)
{
    Owner o;
    if (!StartOwner(&o, 0, IDLE)) return;
    Check("the owner is another thread", true, o.t.tid != GetCurrentThreadId());
    Check("the thread that handled the send", (DWORD)o.t.tid, (DWORD)SendMessageA(o.t.window, ASK_THREAD, 0, 0));
    Check("handled before the send returned", 1, o.asked.load());
    EndOwner(&o);
}

/* An owner blocked in Sleep or in a wait handles no send: one made meanwhile
   returns only once the owner is let go and looks at its queue. */
ROW(Messages, SendWaitsForAnOwnerBlockedInSleepOrAWait, BOTH)
{
    for (State state : {SLEEPING, BLOCKED}) {
        std::string what = std::string("an owner ") + STATE_NAMES[state] + ": ";
        Owner o;
        if (!StartOwner(&o, 0, state) || !EnterState(&o)) return;
        SendCall send{o.t.window, ASK_THREAD};
        StartSend(&send);
        Sleep(300);
        Check(what + "the send returned while the owner was held", false, send.returned.load());
        Check(what + "sends handled while it was held", 0, o.asked.load());
        o.t.release = true;
        Require(WaitFor([&] { return send.returned.load(); }, 10000), what + "the send returns once it is let go");
        EndSend(&send);
        Check(what + "the answer", (DWORD)o.t.tid, (DWORD)send.answer);
        Check(what + "handled after its block ended", true, o.askedAfterStateEnded.load());
        EndOwner(&o);
    }
}

/* A thread that waits for the answer to its own send handles the sends made
   to it meanwhile, so two threads that send to each other don't deadlock. */
namespace {
HWND g_answerer;
LRESULT CALLBACK SendsBackProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER) return SendMessageA(g_answerer, WM_USER + 1, 0, 0) + 1;
    return DefWindowProcA(h, msg, w, l);
}
LRESULT CALLBACK AnswersProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == WM_USER + 1) return 41;
    return DefWindowProcA(h, msg, w, l);
}
} // namespace

ROW(Messages, SenderHandlesSendsMadeToItWhileItWaits, BOTH)
{
    WindowThread other;
    other.cls = "LayerRows.SendsBack";
    other.proc = SendsBackProc;
    g_answerer = MakeWindow("LayerRows.Answers", AnswersProc);
    if (!StartWindowThread(&other)) return;
    Check("the answer through the other thread's send back", 42, (int)SendMessageA(other.window, WM_USER, 0, 0));
    EndWindowThread(&other);
    DestroyWindow(g_answerer);
}

/* Posted messages come in the order they were posted; sends waiting for the
   thread are handled before any of them. */
namespace {
std::atomic<int> g_seen[8];
std::atomic<int> g_seenCount{0};
LRESULT CALLBACK RecordsProc(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    if (msg >= WM_USER && msg < WM_USER + 16) {
        int at = g_seenCount++;
        if (at < 8) g_seen[at] = (int)(msg - WM_USER);
        return 0;
    }
    return DefWindowProcA(h, msg, w, l);
}
void HoldThenPump(WindowThread* t)
{
    SleepUntil(t->release);
    Pump();
}
} // namespace

ROW(Messages, PostedMessagesQueueInOrderBehindSends, BOTH)
{
    HWND mine = MakeWindow("LayerRows.Queue");
    for (UINT i = 0; i < 5; i++) PostMessageA(mine, WM_USER + i, i, 0);
    std::string order;
    MSG m;
    while (PeekMessageA(&m, mine, WM_USER, WM_USER + 15, PM_REMOVE)) order += std::to_string(m.wParam);
    Check("the calling thread's own posts, as taken", "01234", order);
    DestroyWindow(mine);

    WindowThread held;
    held.cls = "LayerRows.Records";
    held.proc = RecordsProc;
    held.body = HoldThenPump;
    if (!StartWindowThread(&held)) return;
    for (UINT i = 0; i < 5; i++) PostMessageA(held.window, WM_USER + i, 0, 0);
    SendCall send{held.window, WM_USER + 9};
    StartSend(&send);
    Sleep(200); /* the send is queued behind the posts */
    held.release = true;
    Require(WaitFor([] { return g_seenCount.load() >= 6; }, 10000), "all six handled");
    order.clear();
    for (int i = 0; i < 6 && i < g_seenCount.load(); i++) order += std::to_string(g_seen[i].load());
    Check("another thread's, as handled once it looks", "901234", order);
    EndSend(&send);
    EndWindowThread(&held);
}

DIFFERS(BusyCodeTakesNoTime, PLATFORM_HOST,
        "On the layer's exact clock a thread running its own code takes no simulated time, and time stands "
        "still while it runs: a bounded send to an owner busy in its code can't run out, and is answered once "
        "the code is done, and such an owner is never taken for hung; on Windows the bound runs out, and after "
        "5 s without a look at its queue the owner is taken for hung.");

/* SendMessageTimeoutA against an owner that doesn't answer: busy in its own
   code, sleeping, blocked in a wait, or one that answers, idle in its queue.
   While the owner has looked at its queue within the last 5 s, both forms
   wait out the bound (and SMTO_ABORTIFHUNG changes nothing); once it hasn't
   for 5 s, and isn't waiting in its queue, Windows takes it for hung:
   SMTO_ABORTIFHUNG returns at once, SMTO_NORMAL still waits out the bound.
   An owner idle in its queue is never hung and answers either. */
namespace {
const UINT BOUND_MS = 200;
/* GetTickCount's step on Windows: a bound can seem that much short. */
const DWORD TICK_MS = 16;
const char* const FORMS[] = {"SMTO_NORMAL", "SMTO_ABORTIFHUNG"};

struct Outcome {
    LRESULT result;
    DWORD error;
    DWORD tookMs;
    DWORD_PTR answer;
};
Outcome SendBounded(HWND window, UINT flags, UINT boundMs)
{
    Outcome out = {0, 0, 0, 0};
    SetLastError(0);
    DWORD t0 = GetTickCount();
    out.result = SendMessageTimeoutA(window, ASK_THREAD, 0, 0, flags, boundMs, &out.answer);
    out.error = GetLastError();
    out.tookMs = GetTickCount() - t0;
    return out;
}

/* A send that the owner doesn't answer runs out no sooner than its bound. */
void CheckTimedOut(const std::string& what, const Outcome& out)
{
    Check(what + "result", 0, (int)out.result);
    Check(what + "last error", (DWORD)ERROR_TIMEOUT, out.error);
    Require(out.tookMs + TICK_MS >= BOUND_MS, what + "waited out its bound of " + std::to_string(BOUND_MS) +
                                                  " ms (took " + std::to_string(out.tookMs) + " ms)");
}
} // namespace

namespace {
/* The sends to an owner that has not looked at its queue for 5 s. */
void NotLookedAtFor5s(Owner* o, int s)
{
    std::string what = std::string("not looked at its queue for 5 s, ") + STATE_NAMES[s] + ", ";
    Outcome normal = SendBounded(o->t.window, SMTO_NORMAL, BOUND_MS);
    if (s == IDLE) Check(what + "SMTO_NORMAL: answered", 1, (int)normal.result);
    else CheckTimedOut(what + "SMTO_NORMAL: ", normal);
    /* Let go a second later: a send still waiting then would be answered. */
    Release later{o, 1000};
    if (s != IDLE) StartRelease(&later);
    Outcome hung = SendBounded(o->t.window, SMTO_ABORTIFHUNG, 30000);
    if (s == IDLE) {
        Check(what + "SMTO_ABORTIFHUNG: answered, never hung", 1, (int)hung.result);
    } else {
        Check(what + "SMTO_ABORTIFHUNG: result", 0, (int)hung.result);
        Check(what + "SMTO_ABORTIFHUNG: last error", (DWORD)ERROR_TIMEOUT, hung.error);
        Check(what + "SMTO_ABORTIFHUNG: returned before the owner was let go", false, o->stateEnded.load());
    }
    EndRelease(&later);
}
} // namespace

ROW(Messages, SendMessageTimeoutAgainstOwnersBusySleepingBlockedOrIdle, BOTH)
{
    Owner owners[4];
    for (int s = BUSY; s <= IDLE; s++)
        if (!StartOwner(&owners[s], s, (State)s) || !EnterState(&owners[s])) return;
    DWORD entered = GetTickCount(); /* each owner's last look at its queue is before this */

    for (int s = BUSY; s <= IDLE; s++) {
        for (UINT flags : {(UINT)SMTO_NORMAL, (UINT)SMTO_ABORTIFHUNG}) {
            std::string what = std::string("looked at its queue just now, ") + STATE_NAMES[s] + ", " +
                               FORMS[flags == SMTO_ABORTIFHUNG] + ": ";
            Outcome out = SendBounded(owners[s].t.window, flags, BOUND_MS);
            if (s == IDLE) {
                Check(what + "answered", 1, (int)out.result);
                Check(what + "the answer", (DWORD)owners[s].t.tid, (DWORD)out.answer);
            } else if (s == BUSY) {
                TODO(BusyCodeTakesNoTime) CheckTimedOut(what, out);
            } else {
                CheckTimedOut(what, out);
            }
        }
    }

    /* 3 s without a look, well short of 5: not hung yet. */
    DWORD since = GetTickCount() - entered;
    if (since < 3000) Sleep(3000 - since);
    for (int s = SLEEPING; s <= BLOCKED; s++)
        CheckTimedOut(std::string("not looked at its queue for 3 s, ") + STATE_NAMES[s] + ", SMTO_ABORTIFHUNG: ",
                      SendBounded(owners[s].t.window, SMTO_ABORTIFHUNG, BOUND_MS));

    Sleep(2500); /* none of the three looks at its queue meanwhile */
    for (int s = BUSY; s <= IDLE; s++)
        if (s == BUSY) {
            TODO(BusyCodeTakesNoTime) NotLookedAtFor5s(&owners[s], s);
        } else {
            NotLookedAtFor5s(&owners[s], s);
        }
    /* A send that timed out before the owner took it is withdrawn, as Wine
       withdraws it: once let go, the owners handle none of them. */
    for (Owner& o : owners) o.t.release = true;
    for (Owner& o : owners) SendMessageA(o.t.window, WM_NULL, 0, 0);
    for (int s = BUSY; s < IDLE; s++) {
        std::string what = std::string(STATE_NAMES[s]) + ": timed-out sends handled once let go";
        if (s == BUSY) {
            TODO(BusyCodeTakesNoTime) Check(what, 0, owners[s].asked.load());
        } else {
            Check(what, 0, owners[s].asked.load());
        }
    }
    for (Owner& o : owners) EndOwner(&o);
}

/* The bound runs on while the owner handles the send: a handler that
   sleeps or runs its own code past the bound lets the send time out. On the
   exact clock a handler's own code takes no time (BusyCodeTakesNoTime). */

ROW(Messages, SendMessageTimeoutRunsOutWhileTheHandlerRuns, BOTH)
{
    for (UINT msg : {(UINT)SLEEP_UNTIL_RELEASED, (UINT)SPIN_UNTIL_RELEASED}) {
        std::string what = msg == SLEEP_UNTIL_RELEASED ? "a handler that sleeps: " : "a handler that runs its code: ";
        Owner o;
        if (!StartOwner(&o, 0, IDLE)) return;
        Release later{&o, 600};
        StartRelease(&later);
        DWORD_PTR answer = 0;
        SetLastError(0);
        LRESULT r = SendMessageTimeoutA(o.t.window, msg, 0, 0, SMTO_NORMAL, 100, &answer);
        bool letGo = o.t.release.load();
        if (msg == SPIN_UNTIL_RELEASED) {
            TODO(BusyCodeTakesNoTime) Check(what + "timed out", true, r == 0 && !letGo);
        } else {
            Check(what + "timed out", true, r == 0 && !letGo);
        }
        EndRelease(&later);
        EndOwner(&o);
    }
}

/* On the exact clock the host's time to wake the owner and to run a handler
   that blocks in nothing takes no simulated time, so even a bound of 1 ms
   is answered by an owner idle in its queue, while a handler that sleeps
   still lets the bound run out. */
ROW(Messages, BoundedSendToAnOwnerIdleInItsQueueIsAnsweredOnTheExactClock,
    HOST_ONLY("the exact clock is the layer's: under Wine a host's wake-up takes real time"))
{
    Owner o;
    if (!StartOwner(&o, 0, IDLE)) return;
    const struct {
        const char* handler;
        UINT msg;
        int answered;
    } rows[] = {
        {"answers at once", ASK_THREAD, 50},
        {"sleeps until let go", SLEEP_UNTIL_RELEASED, 0},
    };
    for (const auto& row : rows) {
        int answered = 0;
        for (int i = 0; i < 50; i++) {
            if (!Require(WaitFor([&] { return WaitsInQueue(o.t.window); }, 5000), "the owner waits in its queue"))
                break;
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutA(o.t.window, row.msg, 0, 0, SMTO_NORMAL, 1, &answer)) answered++;
            o.t.release = true;
            Require(WaitFor([&] { return WaitsInQueue(o.t.window); }, 5000), "the handler returns");
            o.t.release = false;
        }
        Check(std::string("a handler that ") + row.handler + ": sends answered of 50", row.answered, answered);
    }
    EndOwner(&o);
}

/* A move of another thread's window is made by that thread: the mover waits
   for it as a send waits, unless it asks with SWP_ASYNCWINDOWPOS; then the
   owner makes the move the next time it looks at its queue. */
namespace {
struct MoveCase {
    const char* name;
    BOOL (*move)(HWND);
    bool waits;
};
BOOL MoveByMoveWindow(HWND h)
{
    return MoveWindow(h, 30, 40, 50, 60, TRUE);
}
BOOL MoveBySetWindowPos(HWND h)
{
    return SetWindowPos(h, NULL, 30, 40, 50, 60, SWP_NOZORDER | SWP_NOACTIVATE);
}
BOOL MoveAsynchronously(HWND h)
{
    return SetWindowPos(h, NULL, 30, 40, 50, 60, SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
}
const MoveCase MOVES[] = {
    {"MoveWindow", MoveByMoveWindow, true},
    {"SetWindowPos", MoveBySetWindowPos, true},
    {"SetWindowPos with SWP_ASYNCWINDOWPOS", MoveAsynchronously, false},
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
std::string Place(HWND h)
{
    RECT r;
    GetWindowRect(h, &r);
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) + "x" +
           std::to_string(r.bottom - r.top);
}
} // namespace

ROW(Messages, MoveOfAnotherThreadsWindowWaitsForItUnlessAsynchronous, BOTH)
{
    for (const MoveCase& row : MOVES) {
        std::string what = std::string(row.name) + ": ";
        WindowThread held;
        held.cls = "LayerRows.Moved";
        held.body = HoldThenPump;
        if (!StartWindowThread(&held)) return;
        std::string before = Place(held.window);
        MoveCall call{&row, held.window};
        HANDLE mover = CreateThread(NULL, 0, MakeMove, &call, 0, NULL);
        if (row.waits) {
            Sleep(300);
            Check(what + "returned while the owner was held", false, call.returned.load());
        } else {
            Require(WaitFor([&] { return call.returned.load(); }, 10000), what + "returns without the owner");
        }
        Check(what + "the place while the owner was held", before, Place(held.window));
        held.release = true;
        WaitFor([&] { return Place(held.window) == "30,40 50x60"; }, 10000);
        Check(what + "the place once the owner looks at its queue", "30,40 50x60", Place(held.window));
        Require(WaitForSingleObject(mover, 30000) == WAIT_OBJECT_0, what + "the mover returns");
        CloseHandle(mover);
        EndWindowThread(&held);
    }
}
