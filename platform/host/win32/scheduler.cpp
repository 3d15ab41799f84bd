/* When simulated threads block and wake, and when simulated time moves.

   On the exact clock (the default) simulated time stands still while any
   simulated thread runs, and moves only once every one of them is blocked in
   a call of the layer: it then jumps to the earliest deadline among them (a
   sleep's end, a timed wait, a send's bound, a timer) and wakes the threads
   due then. A thread that runs code takes no simulated time, so the same test
   gives the same timeline on any machine and under any load.

   A thread counts as running from the moment something wakes it (a post, a
   send, an object signalled), before the host schedules it, so time can't
   jump past a thread that has work to do.

   A test's wait for a condition looks again each time the world settles
   after something happened in it, before time moves on: so it sees a change
   at the simulated moment it was made. What the test's own look sets off (a
   read that sends to a window's thread) is not such a happening, or the look
   and its answer would keep each other going with time standing still. A
   test's sleep or wait that runs out wakes only once every thread due at
   the same moment has run and blocked again: what happens at that moment is
   seen, whichever thread the host would have run first.

   On the real-time clock (the benchmark's) time is the host's; a blocked
   thread waits on its condition until woken or until its deadline comes. */
#include <cstdio>
#include <cstdlib>

#include "host/internal.h"

namespace host {

namespace {

/* Simulated threads that are not blocked: running code, or woken and about to. */
int g_running = 0;
/* Something happened since the last time the waiting tests looked. */
bool g_happened = false;

/* How long every thread may stay blocked with no deadline before that is
   taken for a deadlock: long enough for a thread the layer doesn't know yet
   (a test's own, before its first call) to come in. */
const auto kDeadlockGrace = std::chrono::seconds(10);

[[noreturn]] void ReportDeadlock(Lock& lk)
{
    std::fprintf(stderr, "host layer: every simulated thread is blocked for good\n");
    for (auto& t : g_threads)
        if (t->counted)
            std::fprintf(stderr, "  thread %lu of process %lu: %s\n", (unsigned long)t->tid,
                         (unsigned long)t->proc->pid, t->blocked ? t->blockedIn : "running");
    (void)lk;
    std::abort();
}

/* Whether what the calling thread does now comes only from a test's look. */
bool CallerObserves(Lock& lk)
{
    ThreadRec* me = CurrentThreadIfKnown(lk);
    return me && (me->observing || me->runsForAnObserver);
}

void MakeRunnable(ThreadRec* t, bool forAnObserver, bool byDeadline = false)
{
    t->blocked = false;
    t->runsForAnObserver = forAnObserver;
    t->wokeByDeadline = byDeadline;
    if (ExactClock() && t->counted) g_running++;
    t->waitCv->notify_all();
}

/* With every thread blocked: the earliest deadline among them, or kForeverMs. */
double EarliestDeadline(Lock& lk)
{
    RequireWorldLock(lk);
    double earliest = kForeverMs;
    for (auto& t : g_threads)
        if (t->counted && t->blocked && t->wakeAtMs < earliest) earliest = t->wakeAtMs;
    return earliest;
}

/* Once nothing runs: the waiting tests look again if something happened;
   otherwise time moves to the earliest deadline and the threads due then
   wake. */
void AdvanceIfAllBlocked(Lock& lk)
{
    if (!ExactClock() || g_running > 0) return;
    if (g_happened) {
        g_happened = false;
        bool woke = false;
        for (auto& t : g_threads) {
            if (t->counted && t->blocked && t->awaitsChange) {
                MakeRunnable(t.get(), false);
                woke = true;
            }
        }
        if (woke) return;
    }
    double due = EarliestDeadline(lk);
    if (due >= kForeverMs) return;
    SetSimNow(lk, due);
    /* The program's threads first; a test's own wait once they have settled. */
    bool woke = false;
    for (auto& t : g_threads) {
        if (t->counted && t->blocked && t->wakeAtMs <= due && !t->looksLast) {
            MakeRunnable(t.get(), false, true);
            woke = true;
        }
    }
    if (woke) return;
    for (auto& t : g_threads)
        if (t->counted && t->blocked && t->wakeAtMs <= due) MakeRunnable(t.get(), false, true);
}

} // namespace

void CountThread(Lock& lk, ThreadRec* t)
{
    RequireWorldLock(lk);
    if (t->counted) return;
    t->counted = true;
    t->blocked = false;
    t->runsForAnObserver = CallerObserves(lk);
    g_running++;
}

void UncountThread(Lock& lk, ThreadRec* t)
{
    RequireWorldLock(lk);
    if (!t->counted) return;
    t->counted = false;
    if (!t->blocked) g_running--;
    if (!t->runsForAnObserver) g_happened = true;
    t->blocked = false;
    AdvanceIfAllBlocked(lk);
}

void BlockUntil(Lock& lk, ThreadRec* self, std::condition_variable& cv, double untilMs, const char* in)
{
    RequireWorldLock(lk);
    /* A test's wait whose moment has come still waits for the world to settle. */
    if (untilMs < SimNowMs() || (untilMs == SimNowMs() && !self->looksLast)) return;
    self->blocked = true;
    self->wakeAtMs = untilMs;
    self->waitCv = &cv;
    self->blockedIn = in;
    if (!ExactClock()) {
        cv.wait_until(lk, RealDeadline(untilMs - SimNowMs()));
        self->blocked = false;
        return;
    }
    if (self->counted) g_running--;
    if (!self->awaitsChange && !self->observing && !self->runsForAnObserver) g_happened = true;
    AdvanceIfAllBlocked(lk);
    while (self->blocked) {
        if (g_running == 0 && EarliestDeadline(lk) >= kForeverMs) {
            if (cv.wait_for(lk, kDeadlockGrace) == std::cv_status::timeout && self->blocked && g_running == 0 &&
                EarliestDeadline(lk) >= kForeverMs)
                ReportDeadlock(lk);
            continue;
        }
        cv.wait(lk);
    }
}

void Wake(Lock& lk, ThreadRec* t)
{
    RequireWorldLock(lk);
    bool forAnObserver = CallerObserves(lk);
    if (!t->blocked) {
        /* Running for a look, and now given real work too. */
        if (!forAnObserver) t->runsForAnObserver = false;
        return;
    }
    MakeRunnable(t, forAnObserver);
}

void WakeKernelWaiters(Lock& lk)
{
    for (auto& t : g_threads)
        if (t->blocked && t->waitCv == &g_kernelCv) Wake(lk, t.get());
}

bool AwaitChange(Lock& lk, ThreadRec* self, double untilMs)
{
    if (!ExactClock()) {
        /* Real time: a look every millisecond. */
        if (SimNowMs() >= untilMs) return false;
        BlockUntil(lk, self, self->cv, std::min(untilMs, SimNowMs() + 1), "a test's wait");
        return true;
    }
    self->awaitsChange = true;
    self->looksLast = true;
    BlockUntil(lk, self, self->cv, std::max(untilMs, SimNowMs()), "a test's wait");
    self->awaitsChange = false;
    self->looksLast = false;
    return !self->wokeByDeadline;
}

void ResetScheduler(Lock& lk)
{
    RequireWorldLock(lk);
    g_running = 0;
    g_happened = false;
}

} // namespace host
