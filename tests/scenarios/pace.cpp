/* The pace of a run and the times the tool promises, on the driving
   interface alone (pace.h). */
#include "tests/scenarios/pace.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include "tools/kelopet/kelopet.h"

DWORD Within(DWORD ms)
{
    return RealTime() ? ms + REAL_TIME_SLACK_MS : ms;
}

double NoSooner(DWORD ms)
{
    return RealTime() ? (double)ms - REAL_TIME_STEP_MS : (double)ms;
}

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int ShownInterval()
{
    std::string label = Label(ID_SPEED_LABEL);
    int ms = atoi(label.c_str());
    return ms > 0 && label == IntervalLabel(ms) ? ms : -1;
}

bool SlideByKeys(UINT key, int presses, int intervalMs)
{
    for (int i = 0; i < presses; i++) PressKey(ID_SPEED_SLIDER, key);
    return Require(WaitFor([intervalMs] { return ShownInterval() == intervalMs; }, Within(0)),
                   "the label shows " + std::to_string(intervalMs) + " ms after the keys");
}

namespace {

/* The pet's next paint after from; its count, or -1 after ms. In real time
   it is looked for every tenth of a tick (1 to 20 ms), so that the looks,
   each a send to the pet, load the machine during the tool's window little
   more than during the bare loop's, which has none; a window of ten ticks
   or more is then timed to a percent. The exact clock sees it at once. */
long NextPaint(HWND pet, long from, DWORD ms, double tickMs = 0)
{
    long now = from;
    auto painted = [&] { return (now = Paints(pet)) != from; };
    if (!RealTime()) return WaitFor(painted, ms) ? now : -1;
    DWORD step = (DWORD)std::min(20.0, std::max(1.0, tickMs / 10));
    for (double end = Now() + ms; !painted(); Pass(step))
        if (Now() >= end) return -1;
    return now;
}

/* The worker's bound on one paint, as the bare loop makes it. */
#define BARE_PAINT_TIMEOUT_MS 1000

/* The tool's Sleeps since the timeline began: each is to be the interval. */
void CountSleeps(int intervalMs, VsBareLoop* r)
{
    for (const Moment& m : TimelineMoments()) {
        if (m.what.compare(0, 6, "Sleep ") != 0) continue;
        r->sleeps++;
        if (atoi(m.what.c_str() + 6) == intervalMs) continue;
        if (r->otherSleeps++ == 0) r->otherSleep = m.what + " at " + std::to_string((long)m.ms) + " ms";
    }
}

} // namespace

double ToolMsPerTick(HWND pet, int ticks, double tickMs)
{
    DWORD timeout = (DWORD)(3 * tickMs) + 2000;
    long first = NextPaint(pet, Paints(pet), timeout, tickMs);
    if (first < 0) return -1;
    double t0 = Now();
    for (;;) {
        long left = ticks - 2 - (Paints(pet) - first);
        if (left <= 0) break;
        if (Now() - t0 > ticks * (double)timeout) return -1;
        Pass((DWORD)std::max(1.0, left * tickMs / 2));
    }
    long last = Paints(pet);
    while (last - first < ticks) {
        last = NextPaint(pet, last, timeout, tickMs);
        if (last < 0) return -1;
    }
    return (Now() - t0) / (double)(last - first);
}

double BareLoopMsPerTick(const std::vector<HWND>& pets, int intervalMs, int ticks)
{
    timeBeginPeriod(1);
    double t0 = Now();
    for (int k = 0; k < ticks; k++) {
        Sleep((DWORD)intervalMs);
        for (HWND pet : pets) {
            if (!IsWindow(pet)) continue;
            DWORD_PTR answer;
            SendMessageTimeoutA(pet, WM_PAINT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, BARE_PAINT_TIMEOUT_MS, &answer);
        }
    }
    double ms = Now() - t0;
    timeEndPeriod(1);
    return ms / ticks;
}

VsBareLoop ToolAgainstBareLoop(const std::vector<HWND>& pets, const PaceRounds& o)
{
    VsBareLoop r;
    if (!Require(!pets.empty(), "pets to pace")) return r;
    HWND counted = o.counted ? o.counted : pets[0];
    std::vector<double> tool, bare, ratios;
    double toolCpu = 0, bareCpu = 0;
    bool toolCpuRead = true, bareCpuRead = true;
    long toolTicks = 0, bareTicks = 0;
    for (int k = 0; k < o.rounds; k++) {
        std::string round = "round " + std::to_string(k + 1) + ": ";
        int before = ShownInterval();
        CountToolCpuFromHere();
        long idle = Paints(counted);
        if (k > 0 || !o.running) {
            Press(ID_START);
            if (!Require(RunShown(true, Within(0)), round + "Start shows a run at once")) return r;
            /* The running pets are gathered at once: the first paint comes a
               tick after the press. Late, it fails the row, which goes on. */
            if (!Require(NextPaint(counted, idle, Within((DWORD)(before + o.handlingMs))) >= 0,
                         round + "the first paint a tick after Start, " + std::to_string(before) + " ms") &&
                NextPaint(counted, idle, 60000) < 0)
                return r;
        }
        if (o.beforeTool && !o.beforeTool()) return r;
        int interval = ShownInterval();
        if (!Require(interval > 0, round + "the label shows an interval")) return r;
        if (k > 0 && !Check(round + "the interval shown", r.intervalMs, interval)) return r;
        r.intervalMs = interval;
        double tick = interval + o.handlingMs;
        r.ticks = std::max(o.windowTicks, (int)(o.windowMs / tick));
        bool timeline = StartTimeline();
        double cpu0 = ToolCpuMs();
        double ms = ToolMsPerTick(counted, r.ticks, tick);
        double cpu1 = ToolCpuMs();
        if (timeline) CountSleeps(interval, &r);
        Press(ID_STOP);
        /* A Stop between ticks ends the run within the tick under way. */
        if (!Require(RunShown(false, Within((DWORD)tick)), round + "Stop shows idle within the tick under way") &&
            !RunShown(false, 60000))
            return r;
        if (!Require(ms > 0, round + "the counted pet is painted on")) return r;
        tool.push_back(ms);
        toolTicks += r.ticks;
        if (cpu0 >= 0 && cpu1 >= 0) toolCpu += cpu1 - cpu0;
        else toolCpuRead = false;
        if (o.afterStop && !o.afterStop()) return r;
        if (!o.bareLoop) continue;
        double c0 = DriverCpuMs();
        double b = BareLoopMsPerTick(pets, interval, r.ticks);
        double c1 = DriverCpuMs();
        bare.push_back(b);
        ratios.push_back(b / ms);
        bareTicks += r.ticks;
        if (c0 >= 0 && c1 >= 0) bareCpu += c1 - c0;
        else bareCpuRead = false;
    }
    r.measured = true;
    r.toolMs = Median(tool);
    if (toolCpuRead) r.toolCpuUs = toolCpu * 1000.0 / (double)toolTicks;
    if (!ratios.empty()) {
        r.bareMs = Median(bare);
        r.median = Median(ratios);
        r.lowest = *std::min_element(ratios.begin(), ratios.end());
        r.highest = *std::max_element(ratios.begin(), ratios.end());
        if (bareCpuRead) r.bareCpuUs = bareCpu * 1000.0 / (double)bareTicks;
    }
    return r;
}

bool ExpectPace(const std::string& what, const VsBareLoop& r)
{
    if (!r.measured) return false;
    char figures[200];
    int n = snprintf(figures, sizeof figures, "%s: %d ms shown, the tool %.3f ms per tick", what.c_str(), r.intervalMs,
                     r.toolMs);
    if (r.median > 0 && n > 0 && n < (int)sizeof figures)
        snprintf(figures + n, sizeof figures - n, ", the bare loop %.3f, tool / bare loop %.3f (%.3f to %.3f)",
                 r.bareMs, r.median, r.lowest, r.highest);
    Note(figures);
    if (RealTime()) {
        char band[64];
        snprintf(band, sizeof band, "%.2f to %.2f", VS_BARE_LOW, VS_BARE_HIGH);
        if (r.median >= VS_BARE_LOW && r.median <= VS_BARE_HIGH) return true;
        Failure(what + ": the tool's rate over the bare loop's, median of the rounds", band, Shown(r.median));
        return false;
    }
    double rate = 1000.0 / r.toolMs, ideal = 1000.0 / r.intervalMs;
    bool ok =
        Require(std::fabs(rate - ideal) <= ideal / 100, what + ": paints per second " + Shown(rate) + ", 1000 / " +
                                                            std::to_string(r.intervalMs) + " ms within a percent");
    ok = Require(r.sleeps > 0, what + ": the tool's ticks seen sleeping") && ok;
    return Check(what + ": ticks whose Sleep was not the " + std::to_string(r.intervalMs) +
                     " ms shown (first: " + r.otherSleep + ")",
                 0, r.otherSleeps) &&
           ok;
}

bool ExpectTicksHeldByAHungPet(const std::string& what, HWND healthy, long before, int intervalMs)
{
    /* The hung pet's bound, as the user's readme gives it. */
    const DWORD held = 1000 + (DWORD)intervalMs;
    long first = -1;
    if (!Require(WaitForClosely([&] { return (first = Paints(healthy)) > before; }, Within(held)),
                 what + ": the healthy pet's first paint within a tick and the hung pet's 1 s bound"))
        return false;
    double t0 = Now();
    bool next = WaitForClosely([&] { return Paints(healthy) > first; }, Within(held));
    double tick = Now() - t0;
    Note(what + ": a tick while the hung pet waits out its bound: " + std::to_string((long)tick) + " ms");
    bool ok = Require(next, what + ": a tick over the hung pet in its interval and the 1 s bound, " +
                                std::to_string(held) + " ms, at most");
    return Require(tick >= NoSooner(held), what + ": a tick over the hung pet waits the 1 s bound and the interval, " +
                                               std::to_string(held) + " ms: " + std::to_string((long)tick)) &&
           ok;
}

/* ---- the launch phase and the restart ---- */

/* The launch phase's periods: written here, not taken from the tool. */
#define RECOLLECTION_MS 3000
#define NO_WINDOW_POLL_MS 250

double LatestFirstPaints(double shownMs, int intervalMs)
{
    double gathered = 0;
    do {
        /* Passes are ticks near the next gathering if a window is there a
           poll before it, else polls. */
        bool ticking = shownMs + NO_WINDOW_POLL_MS <= gathered + RECOLLECTION_MS;
        gathered += RECOLLECTION_MS + (ticking ? intervalMs : std::max(NO_WINDOW_POLL_MS, intervalMs));
    } while (gathered < shownMs);
    return gathered + intervalMs;
}

bool ExpectFirstPaintsAfterLaunch(const std::string& what, size_t n, int intervalMs)
{
    double pressed = Now();
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), what + ": Start shows a run at once")) return false;
    if (!Require(WaitFor([n] { return Pets().size() == n; }, 30000), what + ": " + std::to_string(n) + " pet windows"))
        return false;
    double shown = Now() - pressed;
    double latest = LatestFirstPaints(shown, intervalMs);
    /* Rounded up: the windows can come between two milliseconds, at a tick of the pets' timer. */
    bool all = AllPainted(n, Within((DWORD)std::ceil(std::max(0.0, latest - (Now() - pressed)))));
    double painted = Now() - pressed;
    Note(what + ": windows at " + std::to_string((long)shown) + " ms, every pet painted at " +
         std::to_string((long)painted) + " ms, at the latest " + std::to_string((long)latest));
    if (!Require(all, what + ": every pet painted by the first re-collection that finds the windows and a tick, " +
                          std::to_string((long)latest) + " ms after Start"))
        return false;
    return Require(painted > RECOLLECTION_MS, what + ": no paint before the first re-collection, " +
                                                  std::to_string(RECOLLECTION_MS) + " ms after Start");
}

std::vector<DWORD> PetStarts()
{
    std::vector<DWORD> starts;
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return starts;
    const size_t prefix = sizeof KELOPET_START_MARK_PREFIX - 1;
    for (DWORD i = 0;; i++) {
        char name[64];
        DWORD size = sizeof name;
        if (RegEnumValueA(key, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        const char* dot = strchr(name, '.');
        if (strncmp(name, KELOPET_START_MARK_PREFIX, prefix) == 0 && dot)
            starts.push_back((DWORD)strtoul(dot + 1, NULL, 10));
    }
    RegCloseKey(key);
    std::sort(starts.begin(), starts.end());
    return starts;
}

DWORD ExpectRestartLaunch(const std::string& what, DWORD runStart, int intervalMs, DWORD closingMs)
{
    DWORD launch = 0;
    for (DWORD start : PetStarts())
        if (start - runStart > 30000 && start - runStart < 0x80000000u) {
            launch = start;
            break;
        }
    if (!Require(launch != 0, what + ": the stand-ins' marks show the restart's launch")) return 0;
    double after = launch - runStart;
    double earliest = 60000.0 + closingMs, latest = 61000.0 + intervalMs + closingMs;
    if (RealTime()) {
        earliest -= REAL_TIME_SLACK_MS;
        latest += REAL_TIME_SLACK_MS;
    }
    Note(what + ": the restart's launch " + std::to_string((long)after) + " ms after the run began");
    Require(after > earliest, what + ": the restart's launch " + std::to_string((long)after) +
                                  " ms after the run began, more than " + std::to_string((long)earliest));
    Require(after <= latest, what + ": the restart's launch " + std::to_string((long)after) +
                                 " ms after the run began, at most " + std::to_string((long)latest));
    return launch;
}
