/* Message queues with Windows' rules: a send to another thread's window waits
   until that thread handles it; a thread handles sends made to it only while it
   sends itself or waits for messages (never while in Sleep or a wait); posted
   messages keep their order; WM_PAINT and WM_TIMER come only when the queue is
   otherwise empty. */
#include "host/internal.h"

namespace host {

namespace {

// Messages outside the list come out as four hex digits, so WM_CLOSE reads "0x0010".
std::string MessageName(UINT msg)
{
    switch (msg) {
    case WM_PAINT: return "WM_PAINT";
    case WM_COMMAND: return "WM_COMMAND";
    case WM_SETICON: return "WM_SETICON";
    case WM_QUERYENDSESSION: return "WM_QUERYENDSESSION";
    case WM_ENDSESSION: return "WM_ENDSESSION";
    case BM_GETCHECK: return "BM_GETCHECK";
    case BM_SETCHECK: return "BM_SETCHECK";
    case TBM_SETPOS: return "TBM_SETPOS";
    case TBM_SETRANGEMIN: return "TBM_SETRANGEMIN";
    case TBM_SETRANGEMAX: return "TBM_SETRANGEMAX";
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04X", msg);
    return buf;
}

// Takes g_lock itself while it describes the window. wParam is written unsigned and lParam signed,
// so an lParam of -1 reads "-1".
std::string MessageLine(const char* call, HWND h, UINT msg, WPARAM w, LPARAM l)
{
    std::string line;
    {
        Lock lk(g_lock);
        line = std::string(call) + " " + Describe(lk, h) + " " + MessageName(msg);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, " %lu %ld", (unsigned long)w, (long)l);
    return line + buf;
}

void RecordMessage(const char* call, HWND h, UINT msg, WPARAM w, LPARAM l)
{
    // The line is built only when recording is on. It goes through "%s" so that a percent sign in
    // a window's description isn't read as a format.
    if (RecordingOn()) RecordCall("%s", MessageLine(call, h, msg, w, l).c_str());
}

} // namespace

// Runs a message on the current thread; callers let go of their lock first. The two host messages
// are handled ahead of the window's procedure, which therefore never sees them: HOSTMSG_RUN
// carries a function in wParam and its argument in lParam. A window without a procedure answers 0.
LRESULT CallProc(HWND h, WNDPROC proc, UINT msg, WPARAM w, LPARAM l)
{
    if (msg == HOSTMSG_RUN) {
        ((void (*)(void*))w)((void*)l);
        return 0;
    }
    if (msg == HOSTMSG_MOVE) {
        ApplyMove(h, w, l);
        return 0;
    }
    if (!proc) return 0;
    return proc(h, msg, w, l);
}

// Gives back a WM_QUIT that a nested loop took. NextMessage had already removed it, so it goes in
// front of the posted messages, where the next unfiltered read finds it first.
void LeaveQuit(Lock& lk, ThreadRec* self, const MSG& quit)
{
    RequireWorldLock(lk);
    self->posted.push_front(quit);
}

// Handles the oldest send made to this thread; false means none was queued. The lock is released
// while the procedure runs, so after true the caller must look again at anything it read before.
bool HandleOneSent(Lock& lk, ThreadRec* self)
{
    if (self->incoming.empty()) return false;
    // The shared pointer keeps the record alive through the call, even if its sender times out and
    // drops its own.
    std::shared_ptr<SendRec> r = self->incoming.front();
    self->incoming.pop_front();
    r->started = true;
    Window* w = FindWindowRec(lk, r->hwnd);
    LRESULT result = 0;
    if (w) {
        WNDPROC proc = w->proc;
        // InSendMessage reads this stack. A send handled inside another one's procedure is pushed
        // on top and popped first.
        self->handling.push_back(r);
        lk.unlock();
        result = CallProc(r->hwnd, proc, r->msg, r->wParam, r->lParam);
        lk.lock();
        if (!self->handling.empty()) self->handling.pop_back();
    }
    // A send to a window that no longer exists is answered with 0, so its sender doesn't wait on.
    r->result = result;
    r->done = true;
    // There is no one to wake after NotifyInternal, or once the sender has timed out.
    if (r->sender) Wake(lk, r->sender);
    return true;
}

/* Answers every send still queued for a thread that can no longer handle it. */
void CompleteSends(Lock& lk, ThreadRec* t)
{
    RequireWorldLock(lk);
    for (auto& r : t->incoming) {
        r->started = true;
        r->done = true;
        if (r->sender) Wake(lk, r->sender);
    }
    t->incoming.clear();
}

/* Windows takes a thread for hung when it hasn't looked at its queue for 5 s
   and isn't waiting there now. */
static bool Hung(ThreadRec* t)
{
    // The limit is strict: a gap of exactly 5000 ms isn't hung yet.
    return !t->waitingForMessages && SimNowMs() - t->lastPumpMs > 5000;
}

// Sends and waits for the answer. A 0 may be a real answer, a missing window or an ended thread;
// only timedOut tells a timeout or a hung target apart from these.
LRESULT SendInternal(HWND h, UINT msg, WPARAM w, LPARAM l, DWORD timeoutMs, bool* timedOut, bool abortIfHung)
{
    if (timedOut) *timedOut = false;
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    CheckTerminated(lk, self);
    Window* win = LookUpWindow(lk, h);
    if (!win) return 0;
    ThreadRec* target = win->thread;
    // A window of the caller's own thread is called directly, since a queued send would have the
    // thread wait for itself. The timeout and the hung test play no part here.
    if (target == self) {
        WNDPROC proc = win->proc;
        lk.unlock();
        return CallProc(h, proc, msg, w, l);
    }
    if (target->ended || target->proc->terminated) return 0;
    // Tested before the send is queued, so giving up leaves nothing behind in the target's queue.
    if (abortIfHung && Hung(target)) {
        if (timedOut) *timedOut = true;
        SetLastError(ERROR_TIMEOUT);
        return 0;
    }
    auto r = std::make_shared<SendRec>();
    r->hwnd = h;
    r->msg = msg;
    r->wParam = w;
    r->lParam = l;
    r->sender = self;
    target->incoming.push_back(r);
    Wake(lk, target);
    // Fixed once, before the loop, so that handling other sends meanwhile doesn't push the
    // deadline back.
    double end = TimerDeadline(lk, self, timeoutMs);
    while (!r->done) {
        /* While it waits for the answer, the sender handles sends made to it. */
        self->lastPumpMs = SimNowMs();
        // Two threads sending to each other would otherwise both wait without end. The answer may
        // have come while the lock was released, so r->done is tested again before blocking.
        if (HandleOneSent(lk, self)) continue;
        if (SimNowMs() >= end) {
            // A send not yet begun is taken back, so its procedure won't run after the caller gave
            // up. One already begun runs to its end, and only its answer is dropped.
            if (!r->started) {
                for (auto it = target->incoming.begin(); it != target->incoming.end(); ++it) {
                    if (*it == r) {
                        target->incoming.erase(it);
                        break;
                    }
                }
            }
            r->sender = nullptr; /* an answer that comes later goes nowhere */
            if (timedOut) *timedOut = true;
            SetLastError(ERROR_TIMEOUT);
            return 0;
        }
        BlockUntil(lk, self, self->cv, end, "a send");
        CheckTerminated(lk, self);
    }
    return r->result;
}

bool PostInternal(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    Lock lk(g_lock);
    Self(lk);
    Window* win = LookUpWindow(lk, h);
    if (!win) return false;
    if (win->thread->ended) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The time is cut to 32 bits and so wraps after 4294967295 ms. It passes through uint64_t
    // because converting a double too large for a DWORD directly is undefined.
    MSG m = {h, msg, w, l, (DWORD)(uint64_t)SimNowMs(), {0, 0}};
    win->thread->posted.push_back(m);
    Wake(lk, win->thread);
    return true;
}

// Queues a send that nobody waits for. It lies among the incoming sends, so it is handled before
// posted messages, and even a window of the calling thread gets it later rather than at once.
bool NotifyInternal(HWND h, UINT msg, WPARAM w, LPARAM l)
{
    Lock lk(g_lock);
    Self(lk);
    Window* win = LookUpWindow(lk, h);
    if (!win) return false;
    if (win->thread->ended || win->thread->proc->terminated) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    auto r = std::make_shared<SendRec>();
    r->hwnd = h;
    r->msg = msg;
    r->wParam = w;
    r->lParam = l;
    win->thread->incoming.push_back(r);
    Wake(lk, win->thread);
    return true;
}

bool MessageFilter::Takes(Lock& lk, HWND h, UINT msg) const
{
    // Both bounds are included, and 0 with 0 means every message. With first and last both 0x000F
    // only WM_PAINT passes.
    if ((first || last) && (msg < first || msg > last)) return false;
    if (!window) return true;
    // Walks up the parents, so a filter on a window also takes messages for its children at any
    // depth.
    for (Window* w = FindWindowRec(lk, h); w; w = w->parent ? FindWindowRec(lk, w->parent) : nullptr)
        if (w->hwnd == window) return true;
    return false;
}

// Looks for sends, posted messages, the quit flag, due timers and paints, in that order. The lock
// is held on entry and on return but released while a send is handled. False comes back only when
// wait is false and nothing fits.
bool NextMessage(Lock& lk, ThreadRec* self, MSG* msg, bool wait, bool remove, const MessageFilter& filter)
{
    for (;;) {
        CheckTerminated(lk, self);
        self->lastPumpMs = SimNowMs();
        // Starts over after each send, because its procedure may have changed the queue, the
        // timers or the windows.
        if (HandleOneSent(lk, self)) continue;
        // Messages the filter refuses are stepped over and keep their place and order.
        auto posted = self->posted.begin();
        while (posted != self->posted.end() && !filter.Takes(lk, posted->hwnd, posted->message)) ++posted;
        if (posted != self->posted.end()) {
            *msg = *posted;
            if (remove) self->posted.erase(posted);
            return true;
        }
        // The flag is read only when no posted message fits, so messages posted before the quit,
        // or even after it, are delivered first.
        if (self->quit && filter.Takes(lk, NULL, WM_QUIT)) {
            *msg = MSG{NULL, WM_QUIT, (WPARAM)self->quitCode, 0, 0, {0, 0}};
            if (remove) self->quit = false;
            return true;
        }
        double now = SimNowMs();
        // The earliest due time among the timers the filter takes; it bounds the wait below.
        double nextDue = kForeverMs;
        for (Timer& t : self->timers) {
            if (!filter.Takes(lk, t.hwnd, WM_TIMER)) continue;
            if (t.nextDueMs <= now) {
                *msg = MSG{t.hwnd, WM_TIMER, t.id, 0, (DWORD)(uint64_t)now, {0, 0}};
                // Counted from now, not from the missed due time, so a late reader gets one
                // WM_TIMER and no backlog. With a period of 100 due at 100 and read at 350, the
                // next is due at 450.
                if (remove) t.nextDueMs = now + t.periodMs;
                return true;
            }
            if (t.nextDueMs < nextDue) nextDue = t.nextDueMs;
        }
        for (auto& kv : g_windows) {
            Window* w = kv.second.get();
            /* A control's too, once it is visible: InvalidateRect on a button repaints it. */
            bool paints = !w->parent || (w->style & WS_VISIBLE);
            // needsPaint stays set here even when remove is true. DispatchMessageA or the default
            // procedure clears it; until then the same WM_PAINT is found again.
            if (w->thread == self && w->needsPaint && paints && filter.Takes(lk, w->hwnd, WM_PAINT)) {
                *msg = MSG{w->hwnd, WM_PAINT, 0, 0, (DWORD)(uint64_t)now, {0, 0}};
                return true;
            }
        }
        if (!wait) return false;
        // Keeps Hung from counting a thread that idles here for longer than 5 s.
        self->waitingForMessages = true;
        BlockUntil(lk, self, self->cv, nextDue, "its message queue");
        self->waitingForMessages = false;
    }
}

} // namespace host

using namespace host;

/* A text message reaches a Unicode window converted, as Windows converts it. */
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RecordMessage("SendMessageA", window, msg, wParam, lParam);
    if (msg == WM_SETTEXT || msg == WM_GETTEXT) return SendTextMessage(window, msg, wParam, lParam, false);
    return SendInternal(window, msg, wParam, lParam);
}

// Returns 1 with the answer in result, or 0 for no window, a timeout or a hung target.
LRESULT SendMessageTimeoutA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result)
{
    RecordMessage("SendMessageTimeoutA", window, msg, wParam, lParam);
    if (TimelineOn()) NoteMoment(SimNowMs(), MessageLine("SendMessageTimeoutA", window, msg, wParam, lParam));
    {
        Lock lk(g_lock);
        // SendInternal answers 0 for a missing window without setting timedOut, so the window is
        // looked up first to report failure.
        if (!LookUpWindow(lk, window)) return 0;
    }
    bool timedOut = false;
    LRESULT r = SendInternal(window, msg, wParam, lParam, timeoutMs, &timedOut, (flags & SMTO_ABORTIFHUNG) != 0);
    if (timedOut) return 0;
    if (result) *result = (DWORD_PTR)r;
    return 1;
}

BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    RecordMessage("PostMessageA", window, msg, wParam, lParam);
    if (TimelineOn()) NoteMoment(SimNowMs(), MessageLine("PostMessageA", window, msg, wParam, lParam));
    return PostInternal(window, msg, wParam, lParam) ? TRUE : FALSE;
}

/* A message for the thread itself, with no window: its loop takes it and
   dispatches it nowhere. */
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Lock lk(g_lock);
    Self(lk);
    for (auto& t : g_threads) {
        if (t->tid != threadId || t->ended) continue;
        t->posted.push_back(MSG{NULL, msg, wParam, lParam, (DWORD)(uint64_t)SimNowMs(), {0, 0}});
        Wake(lk, t.get());
        return TRUE;
    }
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
}

// Queues nothing: NextMessage makes the WM_QUIT from this flag. A second call before it is taken
// replaces the exit code. The caller is the thread concerned, so there is no one to wake.
void PostQuitMessage(int exitCode)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    self->quit = true;
    self->quitCode = exitCode;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    MessageFilter filter;
    filter.window = window;
    filter.first = first;
    filter.last = last;
    NextMessage(lk, self, msg, true, true, filter);
    // The exit code is then in the message's wParam.
    return msg->message != WM_QUIT;
}

// Even a peek that removes nothing handles waiting sends and refreshes lastPumpMs, so a thread
// that keeps peeking isn't taken for hung.
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    MessageFilter filter;
    filter.window = window;
    filter.first = first;
    filter.last = last;
    return NextMessage(lk, self, msg, false, (remove & PM_REMOVE) != 0, filter) ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG* msg)
{
    (void)msg;
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    WNDPROC proc;
    {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, msg->hwnd);
        if (!w) return 0;
        proc = w->proc;
    }
    LRESULT r = CallProc(msg->hwnd, proc, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT) {
        /* A window that doesn't validate itself would be asked again at once. */
        Lock lk(g_lock);
        // Looked up again, since the procedure may have destroyed the window.
        Window* w = FindWindowRec(lk, msg->hwnd);
        if (w) w->needsPaint = false;
    }
    return r;
}

// The whole stack is searched, not just its top. Sends within one thread are called directly and
// never enter it.
BOOL InSendMessage(void)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    for (auto& r : self->handling)
        if (r->sender != self) return TRUE;
    return FALSE;
}

/* The text messages take their lParam in the ANSI code page here, in
   UTF-16 in a Unicode window's own procedure. */
static LRESULT DefaultWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, bool wide)
{
    switch (msg) {
    case WM_GETTEXT:
    case WM_SETTEXT: return DefaultTextMessage(window, msg, wParam, lParam, wide);
    case WM_PAINT: {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, window);
        if (w) w->needsPaint = false;
        return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_SETICON: {
        Lock lk(g_lock);
        Window* w = LookUpWindow(lk, window);
        if (!w) return 0;
        // Any wParam other than ICON_BIG means the small icon. The previous handle is returned,
        // not destroyed.
        HICON& slot = wParam == ICON_BIG ? w->bigIcon : w->smallIcon;
        HICON old = slot;
        slot = (HICON)lParam;
        return (LRESULT)old;
    }
    case WM_SYSCOMMAND:
        // The low four bits are masked off because Windows uses them itself: 0xF063 still counts
        // as SC_CLOSE, 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendInternal(window, WM_CLOSE, 0, 0);
        // Runs a message loop of its own and returns only when the menu has ended, so no lock may
        // be held here.
        if ((wParam & 0xFFF0) == SC_KEYMENU) TrackSystemMenu(window);
        if ((wParam & 0xFFF0) == SC_MOVE || (wParam & 0xFFF0) == SC_SIZE) TrackMoveSize(window);
        if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(window, SW_MINIMIZE);
        if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(window, SW_RESTORE);
        return 0;
    case WM_CANCELMODE: {
        /* Ends a menu this window has open; its loop returns once the
           message it is dispatching has been handled. */
        Lock lk(g_lock);
        ThreadRec* self = Self(lk);
        if (self->menuOwner != window) return 0;
        // TrackSystemMenu reads this at the top of each turn, before it takes another message.
        self->menuEnded = true;
        /* A message wakes the loop, which may be waiting after a send. */
        self->posted.push_back(MSG{window, WM_NULL, 0, 0, (DWORD)(uint64_t)SimNowMs(), {0, 0}});
        return 0;
    }
    }
    return 0;
}

namespace host {

// Picks the text form from the window itself, where DefWindowProcA always takes ANSI.
LRESULT NativeDefWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultWindowProc(window, msg, wParam, lParam, IsUnicode(window));
}

} // namespace host

LRESULT DefWindowProcA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefaultWindowProc(window, msg, wParam, lParam, false);
}

// The timer belongs to the calling thread, whose NextMessage delivers it as WM_TIMER. Callbacks
// are refused with 0.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    if (proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (elapseMs < 10) elapseMs = 10; /* USER_TIMER_MINIMUM */
    for (Timer& t : self->timers) {
        // The same window and id restarts the timer instead of adding another: one due at 1000,
        // set again at 900 with 500, is now due at 1400.
        if (t.hwnd == window && t.id == id) {
            t.periodMs = elapseMs;
            t.nextDueMs = SimNowMs() + elapseMs;
            return id;
        }
    }
    self->timers.push_back(Timer{window, id, elapseMs, SimNowMs() + elapseMs});
    return id;
}
