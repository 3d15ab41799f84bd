/* The pace of a run and the times the tool promises, on the driving
   interface alone (pace.h). */
#include "tests/scenarios/pace.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "tools/kelopet/kelopet.h"

// An upper limit for a wait. On the exact clock it stays as given, so Within(0) asks that
// something be true with no simulated time passed; in real time the same call allows
// REAL_TIME_SLACK_MS.
DWORD Within(DWORD ms)
{
    return RealTime() ? ms + REAL_TIME_SLACK_MS : ms;
}

// The lower counterpart of Within, eased by one step in real time. The cast comes before the
// subtraction, so a ms smaller than the step gives a negative bound and not a wrapped one.
double NoSooner(DWORD ms)
{
    return RealTime() ? (double)ms - REAL_TIME_STEP_MS : (double)ms;
}

double WaitAndWork(DWORD ms)
{
    return RealTime() ? (double)ms + REAL_TIME_WORK_MS : (double)ms;
}

// The number is read off the front of the label and the label built again from it, so trailing
// text that differs gives -1, as do 0 and a label with no number.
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

/* The pet's next paint after from; its count, or -1 after ms: that a paint
   comes, not when (a window is timed by the pet's own paint moments). In
   real time it is looked for every tenth of a tick (1 to 20 ms), each look
   a send to the pet; the exact clock sees it at once. */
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

/* The worker's bound on one paint, as the bare loops make it. */
#define BARE_PAINT_TIMEOUT_MS 1000
/* In real time: how long a window waits after its loop's start, or a key on
   the slider, for the dialog's repaint of what changed, which would load
   the machine during the tool's windows and not the bare loops'. */
#define REPAINT_MS 50

void WaitOutRepaints()
{
    if (RealTime()) Pass(REPAINT_MS);
}

/* The tool's Sleeps since the timeline began: each is to be the interval. */
void CountSleeps(int intervalMs, VsBareLoop* r)
{
    // The counts add up over the rounds, while otherSleep keeps only the first wrong Sleep for the
    // failure's text.
    for (const Moment& m : TimelineMoments()) {
        if (m.what.compare(0, 6, "Sleep ") != 0) continue;
        r->sleeps++;
        if (atoi(m.what.c_str() + 6) == intervalMs) continue;
        if (r->otherSleeps++ == 0) r->otherSleep = m.what + " at " + std::to_string((long)m.ms) + " ms";
    }
}

/* The pet's own microseconds of paint n; 0 when it can't tell. */
DWORD PaintMicroseconds(HWND pet, long n)
{
    DWORD_PTR us = 0;
    if (n <= 0 || !SendMessageTimeoutA(pet, KELOPET_MSG_PAINT_TIME, (WPARAM)n, 0, SMTO_ABORTIFHUNG, 2000, &us))
        return 0;
    return (DWORD)us;
}

/* ms per tick between paints first and last of the pet; -1 when it can't tell. */
double MsPerTickBetween(HWND pet, long first, long last)
{
    DWORD a = PaintMicroseconds(pet, first), b = PaintMicroseconds(pet, last);
    if (a == 0 || b == 0 || last <= first) return -1;
    return (DWORD)(b - a) / 1000.0 / (double)(last - first); /* the subtraction holds across a wrap */
}

/* The worker's tick with nothing of the tool around it. */
void BareTick(const std::vector<HWND>& pets, int intervalMs)
{
    Sleep((DWORD)intervalMs);
    for (HWND pet : pets) {
        if (!IsWindow(pet)) continue;
        DWORD_PTR answer;
        SendMessageTimeoutA(pet, WM_PAINT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, BARE_PAINT_TIMEOUT_MS, &answer);
    }
}

/* The bare loop on the calling thread, for `ticks` ticks, timed by the
   counted pet's paints (each tick paints it once); ms per tick, CPU per tick
   in µs in *cpuUs. */
double BareLoopOnThisThread(const std::vector<HWND>& pets, HWND counted, int intervalMs, int ticks, double* cpuUs)
{
    long before = Paints(counted);
    double c0 = DriverCpuMs();
    timeBeginPeriod(1);
    for (int k = 0; k < ticks + 1; k++) BareTick(pets, intervalMs);
    timeEndPeriod(1);
    double c1 = DriverCpuMs();
    *cpuUs = c0 >= 0 && c1 >= 0 ? (c1 - c0) * 1000.0 / (ticks + 1) : -1;
    if (!Require(Paints(counted) == before + ticks + 1, "the bare loop paints the counted pet once a tick")) return -1;
    /* From the first tick's paint: the first tick's sleep is the window's own start. */
    return MsPerTickBetween(counted, before + 1, before + ticks + 1);
}

/* The bare loop run the tool's way: a dialog of the driver's own, shown on
   a thread of its own (the tool's dialog thread) for the whole measurement.
   A start message makes its procedure create the loop's thread with
   CreateThread, as the tool's Start creates its worker; a stop message
   clears the loop's flag and waits for the thread to end, as its Stop does.
   The driver's own thread looks on from outside, as it looks at the tool. */
struct ToolWay {
    std::vector<HWND> pets;
    std::atomic<int> intervalMs{0};
    std::atomic<bool> run{false};
    std::atomic<bool> started{false}, stopped{false};
    std::atomic<HWND> dialog{NULL};
    HANDLE worker = NULL; /* the dialog thread's */
    HANDLE thread = NULL; /* the dialog's */
};
#define WM_BARE_START (WM_APP + 7)
#define WM_BARE_STOP (WM_APP + 8)
#define WM_BARE_END (WM_APP + 9)
#define BARE_WAIT_MS 10000

DWORD WINAPI ToolWayWorker(LPVOID arg)
{
    ToolWay* way = (ToolWay*)arg;
    timeBeginPeriod(1);
    while (way->run) BareTick(way->pets, way->intervalMs);
    timeEndPeriod(1);
    return 0;
}

/* Each message brings the ToolWay in lParam. */
INT_PTR CALLBACK ToolWayDialog(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    ToolWay* way = (ToolWay*)lParam;
    switch (msg) {
    case WM_INITDIALOG: way->dialog = dialog; return TRUE;
    case WM_BARE_START:
        way->run = true;
        way->worker = CreateThread(NULL, 0, ToolWayWorker, way, 0, NULL);
        way->started = way->worker != NULL;
        return TRUE;
    case WM_BARE_STOP:
        way->run = false;
        way->stopped = way->worker && WaitForSingleObject(way->worker, BARE_WAIT_MS) == WAIT_OBJECT_0;
        if (way->stopped) CloseHandle(way->worker);
        way->worker = NULL;
        return TRUE;
    case WM_BARE_END: EndDialog(dialog, 1); return TRUE;
    }
    return FALSE;
}

/* A DIALOGEX template of no controls, in the desktop's lower right, out of
   the pets' way. */
std::vector<WORD> ToolWayTemplate()
{
    const DWORD style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
    /* version, signature, help id, extended style, style, no items, x y cx cy, no menu, the default class */
    std::vector<WORD> t = {1, 0xFFFF, 0, 0, 0, 0, LOWORD(style), HIWORD(style), 0, 520, 380, 90, 24, 0, 0};
    for (const char* c = "bare loop"; *c; c++) t.push_back((WORD)*c);
    t.push_back(0);
    return t;
}

DWORD WINAPI ToolWayDialogThread(LPVOID arg)
{
    std::vector<WORD> t = ToolWayTemplate();
    DialogBoxIndirectParamA(NULL, (LPCDLGTEMPLATEA)t.data(), NULL, ToolWayDialog, (LPARAM)arg);
    return 0;
}

/* The dialog up and answering, its thread counted from here; null without it. */
ToolWay* OpenToolWay(const std::vector<HWND>& pets)
{
    ToolWay* way = new ToolWay;
    way->pets = pets;
    CountDriverThreadsFromHere();
    way->thread = CreateThread(NULL, 0, ToolWayDialogThread, way, 0, NULL);
    DWORD_PTR answer;
    if (Require(way->thread && WaitFor([way] { return way->dialog.load() != NULL; }, BARE_WAIT_MS) &&
                    SendMessageTimeoutA(way->dialog, WM_NULL, 0, 0, SMTO_NORMAL, BARE_WAIT_MS, &answer),
                "the bare loop's dialog shows"))
        return way;
    if (way->thread) CloseHandle(way->thread);
    return NULL; /* left behind: its thread may still come */
}

void CloseToolWay(ToolWay* way)
{
    if (!way) return;
    PostMessageA(way->dialog, WM_BARE_END, 0, (LPARAM)way);
    bool ended = WaitForSingleObject(way->thread, BARE_WAIT_MS) == WAIT_OBJECT_0;
    CloseHandle(way->thread);
    if (Require(ended, "the bare loop's dialog ends")) delete way;
}

/* A window of the bare loop run the tool's way, timed as the tool's are: ms
   per tick, and CPU per tick in µs in *cpuUs of the dialog's thread and the
   loop's. */
double BareLoopTheToolsWay(ToolWay* way, HWND counted, int intervalMs, int ticks, double tickMs, double* cpuUs)
{
    *cpuUs = -1;
    way->intervalMs = intervalMs;
    long idle = Paints(counted);
    DWORD_PTR answer;
    if (!Require(SendMessageTimeoutA(way->dialog, WM_BARE_START, 0, (LPARAM)way, SMTO_NORMAL, BARE_WAIT_MS, &answer) &&
                     way->started,
                 "the bare loop's dialog starts its thread"))
        return -1;
    double ms = -1, used = -1;
    long seen = 0;
    if (Require(NextPaint(counted, idle, Within((DWORD)tickMs)) >= 0,
                "the bare loop's first paint a tick after its start")) {
        WaitOutRepaints();
        ms = ToolMsPerTick(counted, ticks, tickMs, DriverThreadsCpuMs, &used, &seen);
    }
    if (!Require(
            SendMessageTimeoutA(way->dialog, WM_BARE_STOP, 0, (LPARAM)way, SMTO_NORMAL, 2 * BARE_WAIT_MS, &answer) &&
                way->stopped,
            "the bare loop's thread ends at its stop"))
        return -1;
    if (used >= 0 && seen > 0) *cpuUs = used * 1000.0 / (double)seen;
    return ms;
}

/* Of each kind of window, over the rounds: the fastest, and the median of
   the CPU per tick, which a window whose reads fell at odd moments of its
   ticks, or that a burst of load touched, doesn't move. */
struct Kind {
    double fastest = 0;
    std::vector<double> cpuUs;
    bool cpuRead = true;
    void Add(double ms, double cpuUsPerTick)
    {
        if (fastest == 0 || ms < fastest) fastest = ms;
        if (cpuUsPerTick < 0) cpuRead = false;
        cpuUs.push_back(cpuUsPerTick);
    }
    PaceWindows Figures() const
    {
        PaceWindows w;
        w.ms = fastest;
        if (cpuRead && !cpuUs.empty()) {
            std::vector<double> v = cpuUs;
            std::sort(v.begin(), v.end());
            size_t n = v.size();
            w.cpuUs = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
        }
        return w;
    }
};

} // namespace

double ToolMsPerTick(HWND pet, int ticks, double tickMs, const std::function<double()>& cpuMs, double* cpuUsed,
                     long* ticksSeen)
{
    if (cpuUsed) *cpuUsed = -1;
    /* From the next paint: the tick under way may have begun before what
       came just now (a key on the slider). */
    long seen = Paints(pet);
    double cpu0 = cpuMs ? cpuMs() : -1;
    if (seen < 0) return -1;
    long first = seen + 1, last = seen;
    /* Most of the window passes unlooked at, then the pet is asked every half tick. */
    double t0 = Now(), bound = (ticks + 1) * (3 * tickMs + 2000);
    Pass((DWORD)std::max(1.0, ticks * tickMs));
    while ((last = Paints(pet)) - first < ticks) {
        if (last < 0 || Now() - t0 > bound) return -1;
        Pass((DWORD)std::max(1.0, tickMs / 2));
    }
    double cpu1 = cpuMs ? cpuMs() : -1;
    /* The CPU's span holds the ticks of paints first to last. */
    if (cpuUsed && cpu0 >= 0 && cpu1 >= 0) *cpuUsed = cpu1 - cpu0;
    if (ticksSeen) *ticksSeen = last - first + 1;
    return MsPerTickBetween(pet, first, last);
}

namespace {

/* What the rounds have found so far. */
struct Tally {
    Kind tool, thread, main;
    std::vector<double> ratios; /* each round's tool ÷ the thread's */
};

/* Round k of ToolAgainstBareLoop; false when it could not be made. */
bool Round(int k, const std::vector<HWND>& pets, HWND counted, const PaceRounds& o, ToolWay* way, VsBareLoop* r,
           Tally* t)
{
    std::string round = "round " + std::to_string(k + 1) + ": ";
    int before = ShownInterval();
    CountToolCpuFromHere();
    long idle = Paints(counted);
    if (k > 0 || !o.running) {
        Press(ID_START);
        if (!Require(RunShown(true, Within(0)), round + "Start shows a run at once")) return false;
        /* The running pets are gathered at once: the first paint comes a
           tick after the press. Late, it fails the row, which goes on. */
        if (!Require(NextPaint(counted, idle, Within((DWORD)(before + o.handlingMs))) >= 0,
                     round + "the first paint a tick after Start, " + std::to_string(before) + " ms") &&
            NextPaint(counted, idle, 60000) < 0)
            return false;
    }
    if (o.beforeTool && !o.beforeTool()) return false;
    int interval = ShownInterval();
    if (!Require(interval > 0, round + "the label shows an interval")) return false;
    if (k > 0 && !Check(round + "the interval shown", r->intervalMs, interval)) return false;
    r->intervalMs = interval;
    double tick = interval + o.handlingMs;
    r->ticks = std::max(o.windowTicks, (int)(o.windowMs / tick));
    WaitOutRepaints();
    bool timeline = StartTimeline();
    double used = -1;
    long seen = 0;
    double ms = ToolMsPerTick(counted, r->ticks, tick, ToolCpuMs, &used, &seen);
    if (timeline) CountSleeps(interval, r);
    Press(ID_STOP);
    /* A Stop between ticks ends the run within the tick under way. */
    if (!Require(RunShown(false, Within((DWORD)tick)), round + "Stop shows idle within the tick under way") &&
        !RunShown(false, 60000))
        return false;
    if (!Require(ms > 0, round + "the counted pet is painted on")) return false;
    t->tool.Add(ms, used >= 0 && seen > 0 ? used * 1000.0 / (double)seen : -1);
    if (o.afterStop && !o.afterStop()) return false;
    if (!way) return true;
    double cpuUs = -1;
    double b = BareLoopTheToolsWay(way, counted, interval, r->ticks, tick, &cpuUs);
    if (!Require(b > 0, round + "the bare loop beside a dialog is timed")) return false;
    t->thread.Add(b, cpuUs);
    t->ratios.push_back(b / ms);
    WaitOutRepaints();
    b = BareLoopOnThisThread(pets, counted, interval, r->ticks, &cpuUs);
    if (!Require(b > 0, round + "the bare loop on the driver's thread is timed")) return false;
    t->main.Add(b, cpuUs);
    return true;
}

} // namespace

VsBareLoop ToolAgainstBareLoop(const std::vector<HWND>& pets, const PaceRounds& o)
{
    VsBareLoop r;
    if (!Require(!pets.empty(), "pets to pace")) return r;
    HWND counted = o.counted ? o.counted : pets[0];
    ToolWay* way = NULL;
    if (o.bareLoop && !(way = OpenToolWay(pets))) return r;
    Tally t;
    bool whole = true;
    int k = 0;
    for (; k < o.rounds && whole; k++) whole = Round(k, pets, counted, o, way, &r, &t);
    /* Outside the band, the fastest windows may all have met a load: more
       rounds, for windows it missed. A tool that is off keeps its figure. */
    auto outside = [&t] {
        double vs = t.thread.fastest / t.tool.fastest;
        return vs < VS_BARE_LOW || vs > VS_BARE_HIGH;
    };
    for (int more = 0; whole && way && more < o.moreRounds && outside(); more++, k++)
        whole = Round(k, pets, counted, o, way, &r, &t);
    r.rounds = k;
    CloseToolWay(way);
    if (!whole) return r;
    r.measured = true;
    r.tool = t.tool.Figures();
    if (!t.ratios.empty()) {
        r.thread = t.thread.Figures();
        r.main = t.main.Figures();
        r.vsThread = r.thread.ms / r.tool.ms;
        r.vsMain = r.main.ms / r.tool.ms;
        r.lowest = *std::min_element(t.ratios.begin(), t.ratios.end());
        r.highest = *std::max_element(t.ratios.begin(), t.ratios.end());
    }
    return r;
}

bool ExpectPace(const std::string& what, const VsBareLoop& r)
{
    if (!r.measured) return false;
    char figures[400];
    int n = snprintf(figures, sizeof figures, "%s: %d ms shown, the tool %.3f ms per tick", what.c_str(), r.intervalMs,
                     r.tool.ms);
    if (r.vsThread > 0 && n > 0 && n < (int)sizeof figures)
        n += snprintf(figures + n, sizeof figures - n,
                      "; the bare loop beside a dialog %.3f, tool / it %.3f (%d rounds, each %.3f to %.3f), on "
                      "the driver's thread %.3f, tool / it %.3f",
                      r.thread.ms, r.vsThread, r.rounds, r.lowest, r.highest, r.main.ms, r.vsMain);
    if (r.tool.cpuUs >= 0 && n > 0 && n < (int)sizeof figures)
        snprintf(figures + n, sizeof figures - n, "; CPU per tick %.0f, %.0f and %.0f us", r.tool.cpuUs, r.thread.cpuUs,
                 r.main.cpuUs);
    Note(figures);
    if (RealTime()) {
        char band[64];
        snprintf(band, sizeof band, "%.2f to %.2f", VS_BARE_LOW, VS_BARE_HIGH);
        if (r.vsThread >= VS_BARE_LOW && r.vsThread <= VS_BARE_HIGH) return true;
        Failure(what + ": the tool's rate over the bare loop's beside a dialog, fastest windows", band,
                Shown(r.vsThread));
        return false;
    }
    double rate = 1000.0 / r.tool.ms, ideal = 1000.0 / r.intervalMs;
    bool ok =
        Require(std::fabs(rate - ideal) <= ideal / 100, what + ": paints per second " + Shown(rate) + ", 1000 / " +
                                                            std::to_string(r.intervalMs) + " ms within a percent");
    ok = Require(r.sleeps > 0, what + ": the tool's ticks seen sleeping") && ok;
    return Check(what + ": ticks whose Sleep was not the " + std::to_string(r.intervalMs) +
                     " ms shown (first: " + r.otherSleep + ")",
                 0, r.otherSleeps) &&
           ok;
}

// Uses the healthy pet's paints as a clock for the worker's whole round over both pets. before is
// its count from ahead of the wait, so any later paint counts as the first.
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
    // The lower bound shows that the tool really waited for the hung pet. On the exact clock the
    // two bounds meet: at 40 ms the tick must be 1040 ms.
    return Require(tick >= NoSooner(held), what + ": a tick over the hung pet waits the 1 s bound and the interval, " +
                                               std::to_string(held) + " ms: " + std::to_string((long)tick)) &&
           ok;
}

/* ---- the launch phase and the restart ---- */

/* The launch phase's periods: written here, not taken from the tool. */
#define RECOLLECTION_MS 3000
#define NO_WINDOW_POLL_MS 250

// Steps from one gathering to the next until one falls at or after shownMs, then adds a tick for
// the paint. At 40 ms, windows at 1000 give 3040 + 40 = 3080; windows at 2900 come too near the
// gathering, so a poll is reckoned: 3250 + 40 = 3290.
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

/* A stand-in's start mark (its tick count) as a moment of Now()'s clock. */
static double StartMarkMoment(DWORD mark)
{
    DWORD ticks = GetTickCount();
    return Now() - (double)(DWORD)(ticks - mark);
}

bool ExpectFirstPaintsAfterLaunch(const std::string& what, size_t n, int intervalMs)
{
    double pressed = Now();
    Press(ID_START);
    if (!Require(RunShown(true, Within(0)), what + ": Start shows a run at once")) return false;
    if (!Require(WaitFor([n] { return Pets().size() == n; }, 30000), what + ": " + std::to_string(n) + " pet windows"))
        return false;
    double shownAt = Now();
    /* The launch phase's timer starts once the last pet has been started,
       which takes Wine a while for each: counted from the last stand-in's
       own start mark, not from the press. On the exact clock a launch takes
       no time, and the tick count its marks hold steps with the timer. */
    std::vector<DWORD> starts = PetStarts();
    if (!Require(starts.size() == n, what + ": " + std::to_string(n) + " stand-ins' start marks")) return false;
    double launched = RealTime() ? std::max(pressed, StartMarkMoment(starts.back())) : pressed;
    double shown = shownAt - launched;
    double latest = LatestFirstPaints(shown, intervalMs);
    /* Rounded up: the windows can come between two milliseconds, at a tick of the pets' timer. */
    bool all = AllPainted(n, Within((DWORD)std::ceil(std::max(0.0, latest - (Now() - launched)))));
    double paintedAt = Now(), painted = paintedAt - launched;
    Note(what + ": the last pet started " + std::to_string((long)(launched - pressed)) +
         " ms after the press; from then, windows at " + std::to_string((long)shown) + " ms, every pet painted at " +
         std::to_string((long)painted) + " ms, at the latest " + std::to_string((long)latest));
    if (!Require(all, what + ": every pet painted by the first re-collection that finds the windows and a tick, " +
                          std::to_string((long)latest) + " ms after the last pet's start"))
        return false;
    return Require(paintedAt - pressed > RECOLLECTION_MS, what + ": no paint before the first re-collection, " +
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
        // Set anew for each value, because RegEnumValueA overwrites it with the length of the
        // name.
        DWORD size = sizeof name;
        if (RegEnumValueA(key, i, name, &size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
        const char* dot = strchr(name, '.');
        if (strncmp(name, KELOPET_START_MARK_PREFIX, prefix) == 0 && dot)
            starts.push_back((DWORD)strtoul(dot + 1, NULL, 10));
    }
    RegCloseKey(key);
    // Enumeration promises no order, and ExpectRestartLaunch takes the first start that fits.
    std::sort(starts.begin(), starts.end());
    return starts;
}

DWORD ExpectRestartLaunch(const std::string& what, DWORD runStart, int intervalMs, DWORD closingMs)
{
    DWORD launch = 0;
    // The difference is unsigned, so it holds across a wrap of the tick count. A start before the
    // run turns huge (4000 - 5000 is 4294966296) and the upper limit rejects it; the 30 s limit
    // passes over the run's first launch.
    for (DWORD start : PetStarts())
        if (start - runStart > 30000 && start - runStart < 0x80000000u) {
            launch = start;
            break;
        }
    if (!Require(launch != 0, what + ": the stand-ins' marks show the restart's launch")) return 0;
    double after = launch - runStart;
    // With a 40 ms interval and closingMs 0, the launch must come after 60000 ms and by 61040 ms.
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
    // Returned even when a bound failed, so the caller can go on from it; 0 means only that no
    // launch was found.
    return launch;
}
