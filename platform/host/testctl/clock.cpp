/* Test controls of the layer's clock. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void UseRealTime()
{
    ResetClock(false);
}

uint64_t NowMs()
{
    return (uint64_t)SimNowMs();
}

double ExactNowMs()
{
    return SimNowMs();
}

void ShiftCalendar(int64_t seconds)
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    g_clock.calendarShift += seconds;
}

void SleepSim(uint64_t ms)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    double end = SimNowMs() + (double)ms;
    self->looksLast = true;
    while (SimNowMs() < end) BlockUntil(lk, self, self->cv, end, "the test's sleep");
    self->looksLast = false;
}

Observing::Observing()
{
    Lock lk(g_lock);
    Self(lk)->observing = true;
}

/* An answer to the look woke the test as one run for an observer: what it
   does after the look is its own again. */
Observing::~Observing()
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    self->observing = false;
    self->runsForAnObserver = false;
}

bool AwaitChange(double untilSimMs)
{
    Lock lk(g_lock);
    return host::AwaitChange(lk, Self(lk), untilSimMs);
}

std::vector<int> TimerPeriodRequests()
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    return g_clock.periodRequests;
}

} // namespace hostctl
