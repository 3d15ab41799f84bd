/* Test controls of the layer's clock. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void SetClockSpeed(double factor)
{
    SetClockSpeedFactor(factor);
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
    ShiftCalendarSeconds(seconds);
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
    return TimerPeriodRequestList();
}

} // namespace hostctl
