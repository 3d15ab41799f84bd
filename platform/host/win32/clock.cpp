/* The layer's clock: simulated milliseconds that run `speed` times as fast as
   real time. Sleep, timed waits, GetTickCount, time and clock all follow it. */
#include "host/internal.h"
#include "host/testctl.h"

namespace host {

namespace {
std::mutex g_clockLock;
double g_speed = 1.0;
double g_simBaseMs = 0.0;
std::chrono::steady_clock::time_point g_realBase = std::chrono::steady_clock::now();
int64_t g_calendarShift = 0;
/* Calendar seconds at the simulated start; a fixed date keeps runs alike. */
const int64_t kCalendarEpoch = 1798761600; /* 2027-01-01 00:00:00 UTC */
std::vector<int> g_periodRequests;

double SimNowLocked()
{
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - g_realBase;
    return g_simBaseMs + real.count() * g_speed;
}
} // namespace

double SimNowMs()
{
    std::lock_guard<std::mutex> g(g_clockLock);
    return SimNowLocked();
}

std::chrono::steady_clock::time_point RealDeadline(double simMs)
{
    std::lock_guard<std::mutex> g(g_clockLock);
    double realMs = simMs / g_speed;
    /* Waits wake at least every 20 ms so a change of speed or a termination is seen. */
    if (realMs > 20.0) realMs = 20.0;
    if (realMs < 0.0) realMs = 0.0;
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(realMs));
}

void ResetClock()
{
    std::lock_guard<std::mutex> g(g_clockLock);
    g_speed = 1.0;
    g_simBaseMs = 0.0;
    g_realBase = std::chrono::steady_clock::now();
    g_calendarShift = 0;
}

void ResetTimerPeriods()
{
    std::lock_guard<std::mutex> g(g_clockLock);
    g_periodRequests.clear();
}

void SetClockSpeedFactor(double factor)
{
    if (factor <= 0) factor = 1;
    std::lock_guard<std::mutex> g(g_clockLock);
    g_simBaseMs = SimNowLocked();
    g_realBase = std::chrono::steady_clock::now();
    g_speed = factor;
}

void ShiftCalendarSeconds(int64_t seconds)
{
    std::lock_guard<std::mutex> g(g_clockLock);
    g_calendarShift += seconds;
}

std::vector<int> TimerPeriodRequestList()
{
    std::lock_guard<std::mutex> g(g_clockLock);
    return g_periodRequests;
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
    if (hostctl::TimelineOn())
        hostctl::NoteMoment((uint64_t)now, "Sleep " + std::to_string(ms) + " pid " + std::to_string(self->proc->pid));
    double end = now + (ms == INFINITE ? 1e18 : (double)ms);
    for (;;) {
        double left = end - SimNowMs();
        if (left <= 0) return;
        self->cv.wait_until(lk, RealDeadline(left));
        CheckTerminated(lk, self);
    }
}

DWORD GetTickCount(void)
{
    return (DWORD)(uint64_t)SimNowMs();
}

time_t HostTime(time_t* out)
{
    int64_t shift;
    {
        std::lock_guard<std::mutex> g(g_clockLock);
        shift = g_calendarShift;
    }
    double now = SimNowMs();
    time_t t = (time_t)(kCalendarEpoch + shift + (int64_t)(now / 1000.0));
    if (hostctl::TimelineOn()) hostctl::NoteMoment((uint64_t)now, "time " + std::to_string((long long)t));
    if (out) *out = t;
    return t;
}

clock_t HostClock(void)
{
    return (clock_t)(int64_t)SimNowMs();
}

MMRESULT timeBeginPeriod(UINT periodMs)
{
    std::lock_guard<std::mutex> g(g_clockLock);
    g_periodRequests.push_back((int)periodMs);
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMs)
{
    std::lock_guard<std::mutex> g(g_clockLock);
    g_periodRequests.push_back(-(int)periodMs);
    return TIMERR_NOERROR;
}
