/* Where each thread's simulated time goes, for the bounds of sends.

   A sped-up clock counts the host's time many times over: the moment it
   takes to wake a thread, or to run a few lines of a handler on a loaded
   machine, can be hundreds of simulated milliseconds. The programs run here
   spend their simulated time in Sleep and waits, so a send's bound counts
   only the owner's time that Windows would count too: before the owner takes
   the send, all but its time waiting in its queue (where Windows would have
   handed it the send at once); after, its time blocked or in a queue of its
   own, not the host's time running its code. */
#include "host/internal.h"

namespace host {

namespace {

void Enter(ThreadRec* t, ThreadState s)
{
    double now = SimNowMs();
    t->stateTimes.ms[t->state] += now - t->stateSince;
    t->stateSince = now;
    t->state = s;
}

} // namespace

StateTimes TimesUpToNow(Lock& lk, const ThreadRec* t)
{
    RequireWorldLock(lk);
    StateTimes times = t->stateTimes;
    times.ms[t->state] += SimNowMs() - t->stateSince;
    return times;
}

InState::InState(Lock& lk, ThreadRec* t, ThreadState s) : lk_(lk), t_(t), was_(t->state)
{
    RequireWorldLock(lk);
    Enter(t, s);
}

InState::~InState()
{
    if (lk_.owns_lock()) Enter(t_, was_);
}

double ProgramTimeOfSend(Lock& lk, const ThreadRec* owner, const SendRec& r)
{
    StateTimes now = TimesUpToNow(lk, owner);
    const StateTimes& taken = r.started ? r.startedAt : now;
    double before = (taken.ms[RUNS_CODE] - r.queuedAt.ms[RUNS_CODE]) + (taken.ms[BLOCKED] - r.queuedAt.ms[BLOCKED]);
    double after = (now.ms[BLOCKED] - taken.ms[BLOCKED]) + (now.ms[IN_QUEUE] - taken.ms[IN_QUEUE]);
    return before + after;
}

} // namespace host
