/* The interval benchmark, one source for both backends of the scenario
   library: kff_bench on the host layer (on the layer's real-time clock)
   and bench_ticks.exe against the real exe under Wine.

   With N stand-in pets (--pets=N, 1 to 100), the tool is started once;
   Start launches the pets, and the time until every pet has had a paint is
   measured; then Stop, the pets' handling time (one WM_PAINT to each, sent
   from here while no run is active), and Start again with the pets running,
   which gathers them at once. At each slider position (--positions=0,333,666)
   it alternates, for --rounds rounds (5), a window of the tool's ticks with a
   window of a bare loop that makes the worker's own calls on the same pets
   from here while the run is stopped: the tool's rate over that loop's is how
   close the tool comes to what its calls allow. Each window holds at least
   --window_ticks ticks (60) and lasts at least --window_ms (500).

   The rounds are the scenario side's (ToolAgainstBareLoop, pace.h), which
   also read the CPU time of the tool's windows and of the bare loop's.

   Prints one "BENCH <platform> key=value ..." line per figure;
   tools/plot_intervals.py reads them. One figure is judged: at every
   position the median of the rounds' tool / bare loop must lie within
   VS_BARE_LOW to VS_BARE_HIGH, or the program fails (bench.sh then says
   FAIL): slower is the tool's own cost, faster is work left out. The
   rounds alternate the two, so a loaded machine slows both alike. */
#include "tests/bench/ticks.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/scenarios/pace.h"

namespace {

struct Options {
    int pets = 10, rounds = 12, windowTicks = 10;
    double windowMs = 200;
    std::vector<int> positions;
};

const char* PlatformName()
{
    return OnWine() ? "wine" : "host";
}

/* Moved while no run is active, so that no pause of the old length is under
   way; the interval the label then shows, or -1. */
int MoveSlider(int position)
{
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, position);
    if (!Settle()) return -1;
    int shown = ShownInterval();
    if (!Check("slider " + std::to_string(position) + ": the thumb", position, SliderPos()) || shown < 1) return -1;
    return shown;
}

void StopRun()
{
    Press(ID_STOP);
    Require(RunShown(false, 10000), "the run stops");
}

/* One position: the rounds, and its line. */
void Position(const Options& o, const std::vector<HWND>& pets, double handling, double idleCpuPerS, int position)
{
    int interval = MoveSlider(position);
    if (interval < 0) return;
    PaceRounds rounds;
    rounds.rounds = o.rounds;
    rounds.windowTicks = o.windowTicks;
    rounds.windowMs = o.windowMs;
    rounds.handlingMs = handling;
    VsBareLoop r = ToolAgainstBareLoop(pets, rounds);
    if (!Require(r.measured && r.vsThread > 0, "position " + std::to_string(position) + ": every round measured"))
        return;
    double tick = interval + handling;
    double ideal = 1000.0 / tick, achieved = 1000.0 / r.tool.ms;
    /* The idle tool's CPU use over one tick's length, in µs. */
    double idleUs = idleCpuPerS * r.tool.ms;
    printf("BENCH %s pets=%d pos=%d interval_ms=%d handling_ms=%.4f achieved_ms=%.3f ticks_per_s=%.2f "
           "ideal_per_s=%.2f ratio=%.3f ratio_bare=%.3f bare_ms=%.3f main_ms=%.3f vs_bare=%.4f vs_main=%.4f "
           "vs_bare_min=%.4f vs_bare_max=%.4f rounds=%d window_ticks=%d cpu_us_per_tick=%.1f "
           "cpu_us_per_tick_over_idle=%.1f bare_cpu_us_per_tick=%.1f main_cpu_us_per_tick=%.1f\n",
           PlatformName(), o.pets, position, interval, handling, r.tool.ms, achieved, ideal, achieved / ideal,
           achieved / (1000.0 / interval), r.thread.ms, r.main.ms, r.vsThread, r.vsMain, r.lowest, r.highest, r.rounds,
           r.ticks, r.tool.cpuUs, r.tool.cpuUs - idleUs, r.thread.cpuUs, r.main.cpuUs);
    char band[200];
    snprintf(band, sizeof band,
             "%d pets at slider %d: tool / bare loop beside a dialog, fastest of %d windows each, %.2f to %.2f", o.pets,
             position, r.rounds, VS_BARE_LOW, VS_BARE_HIGH);
    bool kept = r.vsThread >= VS_BARE_LOW && r.vsThread <= VS_BARE_HIGH;
    printf("%s  %s: %.4f\n", kept ? "PASS" : "FAIL", band, r.vsThread);
    if (!kept) Failure(band, Shown(VS_BARE_LOW) + " to " + Shown(VS_BARE_HIGH), Shown(r.vsThread));
    fflush(stdout);
}

void Bench(const Options& o)
{
    RealTimeOnHost();
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, o.pets);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, o.positions[0]);
    if (!StartTool()) return;

    /* The tool's own CPU use while idle, the floor under the per-tick figure. */
    double idleCpu = ToolCpuMs();
    if (idleCpu < 0) Note("the tool's CPU time can't be read: no CPU figures");
    double idleStart = Now();
    Pass(2000);
    double idleCpuPerS = (ToolCpuMs() - idleCpu) * 1000.0 / (Now() - idleStart);

    /* Start with no pet: launch, gather, first paint of each. */
    double t0 = Now();
    Press(ID_START);
    std::vector<HWND> pets;
    bool all = WaitFor(
        [&] {
            pets = Pets();
            if ((int)pets.size() < o.pets) return false;
            for (HWND pet : pets)
                if (Paints(pet) <= 0) return false;
            return true;
        },
        120000);
    double launched = Now() - t0;
    if (!Require(all, std::to_string(o.pets) + " pets fast-forwarded within 120 s (" + std::to_string(pets.size()) +
                          " pet windows)"))
        return;

    /* The pets' handling time, from here while the run is stopped. */
    StopRun();
    int reps = std::max(5, 2000 / o.pets);
    double h0 = Now();
    for (int r = 0; r < reps; r++)
        for (HWND pet : pets) SendMessageA(pet, WM_PAINT, 0, 0);
    double handling = (Now() - h0) / reps;

    /* Start with the pets running: gathered at once, nothing launched. */
    std::vector<long> counts;
    for (HWND pet : pets) counts.push_back(Paints(pet));
    t0 = Now();
    CountToolCpuFromHere();
    Press(ID_START);
    for (size_t i = 0; i < pets.size(); i++)
        if (!Require(WaitForClosely([&] { return Paints(pets[i]) > counts[i]; }, 30000), "every running pet painted"))
            return;
    double gathered = Now() - t0;
    printf("BENCH %s pets=%d start_launch_ms=%.0f start_running_ms=%.1f handling_ms=%.4f idle_cpu_ms_per_s=%.2f\n",
           PlatformName(), o.pets, launched, gathered, handling, idleCpuPerS);

    /* The tool's CPU use during the run with nothing polled from here, at the
       first position. */
    if (MoveSlider(o.positions[0]) >= 0) {
        Pass(500);
        double quietStart = Now(), quietCpu = ToolCpuMs();
        Pass(3000);
        printf("BENCH %s pets=%d quiet_pos=%d run_cpu_ms_per_s=%.2f\n", PlatformName(), o.pets, o.positions[0],
               (ToolCpuMs() - quietCpu) * 1000.0 / (Now() - quietStart));
    }
    StopRun();
    fflush(stdout);

    for (int position : o.positions) Position(o, pets, handling, idleCpuPerS, position);

    KillAllPets();
    Check("the tool's exit code", 0, CloseTool());
}

bool Option(const char* arg, const char* name, const char** value)
{
    size_t n = strlen(name);
    if (strncmp(arg, name, n) != 0 || arg[n] != '=') return false;
    *value = arg + n + 1;
    return true;
}

} // namespace

bool TicksBench(int argc, char** argv)
{
    Options o;
    for (int i = 0; i < argc; i++) {
        const char* v;
        if (Option(argv[i], "--pets", &v)) o.pets = atoi(v);
        else if (Option(argv[i], "--rounds", &v)) o.rounds = atoi(v);
        else if (Option(argv[i], "--window_ticks", &v)) o.windowTicks = atoi(v);
        else if (Option(argv[i], "--window_ms", &v)) o.windowMs = atof(v);
        else if (Option(argv[i], "--positions", &v)) {
            std::string list = v;
            for (size_t at = 0; at < list.size();) {
                size_t comma = list.find(',', at);
                if (comma == std::string::npos) comma = list.size();
                o.positions.push_back(atoi(list.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        } else {
            fprintf(stderr, "unknown argument %s\n", argv[i]);
            return false;
        }
    }
    if (o.positions.empty()) o.positions = {0, 333, 666};
    if (o.pets < 1 || o.pets > 100 || o.rounds < 1 || o.windowTicks < 2 || o.windowMs <= 0) {
        fprintf(stderr, "--pets=1..100 --rounds=R --window_ticks=T (2 or more) --window_ms=MS --positions=P,P,...\n");
        return false;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    Bench(o);
    return true;
}
