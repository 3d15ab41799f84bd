/* The layer's clock: simulated milliseconds, exact by default (they move only
   when every simulated thread is blocked; scheduler.cpp), or the host's real
   time for a figure in real time. Sleep, timed waits, GetTickCount, time and
   clock all follow it.

   Windows' timer: a Sleep or a timed wait ends at a tick of the system's
   timer, 64 a second, unless the process has raised the resolution with
   timeBeginPeriod (kept per process, as Windows 10 2004 and later keep it);
   so Sleep(1) outside timeBeginPeriod(1) lasts up to a whole tick. The tick
   count steps with the default tick whatever the resolution, and starts a
   second before it wraps round. */
#include "host/internal.h"

namespace host {

Clock g_clock;

namespace {
/* Calendar seconds at the simulated start; a fixed date keeps runs alike. */
const int64_t kCalendarEpoch = 1798761600; /* 2027-01-01 00:00:00 UTC */
/* GetTickCount at the simulated start: it wraps round to 0 a second in, so
   that a wait across the wrap is the rule, not a case of 49.7 days. */
const uint64_t kTickCountAtStart = 0x100000000ull - 1000;

/* The timer period in force for a process: the finest of its requests, or
   the default tick. */
double PeriodOf(const Process* p)
{
    double period = kTimerTickMs;
    for (UINT ms : p->timerPeriods)
        if (ms < period) period = ms;
    return period;
}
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

double TimerDeadline(Lock& lk, ThreadRec* self, DWORD ms)
{
    RequireWorldLock(lk);
    if (ms == INFINITE) return kForeverMs;
    double now = SimNowMs();
    if (ms == 0) return now;
    double period = PeriodOf(self->proc);
    /* At 1 ms the wait ends at its millisecond. */
    if (period < 2) return now + (double)ms;
    return (std::floor(now / period) + std::ceil((double)ms / period)) * period;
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
    double end = TimerDeadline(lk, self, ms);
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
    double ticks = std::floor(SimNowMs() / kTimerTickMs);
    return (DWORD)(kTickCountAtStart + (uint64_t)(ticks * kTimerTickMs));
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

/* A period of 0 can't be had; an end that matches no request of the
   process's ends nothing, and says nothing of it, as Wine's does. */
MMRESULT timeBeginPeriod(UINT periodMs)
{
    Lock lk(g_lock);
    Process* p = Self(lk)->proc;
    {
        std::lock_guard<std::mutex> g(g_clock.lock);
        g_clock.periodRequests.push_back((int)periodMs);
    }
    if (periodMs == 0) return TIMERR_NOCANDO;
    p->timerPeriods.push_back(periodMs);
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT periodMs)
{
    Lock lk(g_lock);
    Process* p = Self(lk)->proc;
    {
        std::lock_guard<std::mutex> g(g_clock.lock);
        g_clock.periodRequests.push_back(-(int)periodMs);
    }
    for (auto it = p->timerPeriods.begin(); it != p->timerPeriods.end(); ++it) {
        if (*it == periodMs) {
            p->timerPeriods.erase(it);
            break;
        }
    }
    return periodMs == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}
