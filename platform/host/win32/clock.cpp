/* The layer's clock: simulated milliseconds that run `speed` times as fast as
   real time. Sleep, timed waits, GetTickCount, time and clock all follow it. */
#include "host/internal.h"

namespace host {

Clock g_clock;

namespace {
/* Calendar seconds at the simulated start; a fixed date keeps runs alike. */
const int64_t kCalendarEpoch = 1798761600; /* 2027-01-01 00:00:00 UTC */
} // namespace

double SimNowHeld(Lock& held)
{
    RequireHeld(held, g_clock.lock);
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - g_clock.realBase;
    return g_clock.simBaseMs + real.count() * g_clock.speed;
}

double SimNowMs()
{
    Lock held(g_clock.lock);
    return SimNowHeld(held);
}

std::chrono::steady_clock::time_point RealDeadline(double simMs)
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    double realMs = simMs / g_clock.speed;
    /* Waits wake at least every 20 ms so a change of speed or a termination is seen. */
    if (realMs > 20.0) realMs = 20.0;
    if (realMs < 0.0) realMs = 0.0;
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double, std::milli>(realMs));
}

void ResetClock()
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    g_clock.speed = 1.0;
    g_clock.simBaseMs = 0.0;
    g_clock.realBase = std::chrono::steady_clock::now();
    g_clock.calendarShift = 0;
    g_clock.periodRequests.clear();
}

} // namespace host

using namespace host;

void Sleep(DWORD ms)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    CheckTerminated(lk, self);
    if (ms == 0) {
        lk.unlock();
        std::this_thread::yield();
        return;
    }
    double now = SimNowMs();
    /* Lets a test see where a thread has got to: asleep, past what came before. */
    if (TimelineOn()) NoteMoment(now, "Sleep " + std::to_string(ms) + " pid " + std::to_string(self->proc->pid));
    double end = now + (ms == INFINITE ? 1e18 : (double)ms);
    InState blocked(lk, self, BLOCKED);
    for (;;) {
        double left = end - SimNowMs();
        if (left <= 0) return;
        self->cv.wait_until(lk, RealDeadline(left));
        CheckTerminated(lk, self);
    }
}

time_t HostTime(time_t* out)
{
    int64_t shift;
    {
        std::lock_guard<std::mutex> g(g_clock.lock);
        shift = g_clock.calendarShift;
    }
    double now = SimNowMs();
    time_t t = (time_t)(kCalendarEpoch + shift + (int64_t)(now / 1000.0));
    if (TimelineOn()) NoteMoment(now, "time " + std::to_string((long long)t));
    if (out) *out = t;
    return t;
}

DWORD GetTickCount(void)
{
    return (DWORD)(uint64_t)SimNowMs();
}

clock_t HostClock(void)
{
    return (clock_t)(int64_t)SimNowMs();
}

MMRESULT timeBeginPeriod(UINT periodMs)
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    g_clock.periodRequests.push_back((int)periodMs);
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMs)
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    g_clock.periodRequests.push_back(-(int)periodMs);
    return TIMERR_NOERROR;
}
