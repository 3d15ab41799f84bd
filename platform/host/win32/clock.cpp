/* The layer's clock: simulated milliseconds, exact by default (they move only
   when every simulated thread is blocked; scheduler.cpp), or the host's real
   time for a figure in real time. Sleep, timed waits, GetTickCount, time and
   clock all follow it. */
#include "host/internal.h"

namespace host {

Clock g_clock;

namespace {
/* Calendar seconds at the simulated start; a fixed date keeps runs alike. */
const int64_t kCalendarEpoch = 1798761600; /* 2027-01-01 00:00:00 UTC */
} // namespace

bool ExactClock()
{
    return g_clock.exact.load(std::memory_order_relaxed);
}

double SimNowMs()
{
    if (ExactClock()) return g_clock.exactNowMs.load(std::memory_order_acquire);
    std::lock_guard<std::mutex> g(g_clock.lock);
    std::chrono::duration<double, std::milli> real = std::chrono::steady_clock::now() - g_clock.realBase;
    return real.count();
}

void SetSimNow(Lock& lk, double ms)
{
    RequireWorldLock(lk);
    if (ms > g_clock.exactNowMs.load(std::memory_order_relaxed))
        g_clock.exactNowMs.store(ms, std::memory_order_release);
}

std::chrono::steady_clock::time_point RealDeadline(double simMs)
{
    /* Waits wake at least every 20 ms so a termination is seen. */
    if (simMs > 20.0) simMs = 20.0;
    if (simMs < 0.0) simMs = 0.0;
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double, std::milli>(simMs));
}

void ResetClock(bool exact)
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    g_clock.exact.store(exact);
    g_clock.exactNowMs.store(0.0);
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
    double end = ms == INFINITE ? kForeverMs : now + (double)ms;
    while (SimNowMs() < end) {
        BlockUntil(lk, self, self->cv, end, "Sleep");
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

/* A calendar read as time's, to the millisecond; noted as time's are, in
   whole seconds. */
void GetSystemTimeAsFileTime(LPFILETIME out)
{
    int64_t shift;
    {
        std::lock_guard<std::mutex> g(g_clock.lock);
        shift = g_clock.calendarShift;
    }
    double now = SimNowMs();
    int64_t ms = (kCalendarEpoch + shift) * 1000 + (int64_t)now;
    if (TimelineOn()) NoteMoment(now, "time " + std::to_string((long long)(ms / 1000)));
    /* 11644473600 s from 1601 to 1970 */
    uint64_t units = (uint64_t)(ms + 11644473600000LL) * 10000u;
    out->dwLowDateTime = (DWORD)units;
    out->dwHighDateTime = (DWORD)(units >> 32);
}

DWORD GetTickCount(void)
{
    return (DWORD)(uint64_t)SimNowMs();
}

/* 100 ns units of the layer's clock, a frequency Windows often gives. */
#define PERFORMANCE_FREQUENCY 10000000LL

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = (long long)(SimNowMs() * (PERFORMANCE_FREQUENCY / 1000));
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = PERFORMANCE_FREQUENCY;
    return TRUE;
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
