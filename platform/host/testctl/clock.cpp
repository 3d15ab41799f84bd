/* Test controls of the layer's clock. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void SetClockSpeed(double factor)
{
    if (factor <= 0) factor = 1;
    Lock held(g_clock.lock);
    g_clock.simBaseMs = SimNowHeld(held);
    g_clock.realBase = std::chrono::steady_clock::now();
    g_clock.speed = factor;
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
    double end = SimNowMs() + (double)ms;
    for (;;) {
        double left = end - SimNowMs();
        if (left <= 0) return;
        std::this_thread::sleep_until(RealDeadline(left));
    }
}

std::vector<int> TimerPeriodRequests()
{
    std::lock_guard<std::mutex> g(g_clock.lock);
    return g_clock.periodRequests;
}

} // namespace hostctl
