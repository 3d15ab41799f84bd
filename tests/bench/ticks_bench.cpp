// The fast-forward worker on the host layer, in real time: the program runs
// with N simulated stand-in pets (--pets=N, one pet count per process, since
// the program's file-scope state lives per process), and each benchmark moves
// the speed slider to one position and measures the achieved tick interval
// against 1000 / (UpdateInterval + the pets' handling time), with the worker
// thread's CPU time per tick. Each position alternates, for --rounds rounds,
// a window of the tool's ticks with a window of a bare loop that makes the
// worker's own calls on the same pets from here while the run is stopped: the
// tool's rate over that loop's is how close the tool comes to what its calls
// allow. Each window holds at least --window_ticks ticks and lasts at least
// --window_ms (defaults: 5 rounds, 60 ticks, 500 ms, --positions=0,333,666).
// The time from Start until every pet is fast-forwarded is measured once,
// before the benchmarks. Figures are reported as counters, not judged.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "host/testctl.h"
#include "pet/pet.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "tools/kelopet/kelopet.h"

namespace {

#define PETS_DIR "D:\\Pets\\"

HWND g_dialog;
std::vector<HWND> g_pets;
double g_handlingMs;
std::string g_dir;
int g_rounds = 5;
int g_windowTicks = 60;
double g_windowMs = 500;

// The worker's bound on one paint (PaintPet in pet/worker.cpp).
#define BARE_PAINT_TIMEOUT_MS 1000

double NowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::set<long> Tasks()
{
    std::set<long> tids;
    DIR* d = opendir("/proc/self/task");
    if (!d) return tids;
    while (dirent* e = readdir(d))
        if (atol(e->d_name) > 0) tids.insert(atol(e->d_name));
    closedir(d);
    return tids;
}

// Time on the CPU of one of our threads, from the kernel's schedstat (ns).
double ThreadCpuMs(long tid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/self/task/%ld/schedstat", tid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    double ns = -1;
    if (fscanf(f, "%lf", &ns) != 1) ns = -1;
    fclose(f);
    return ns / 1e6;
}

long Paints(HWND pet) { return (long)SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0); }
bool Running() { return !hostctl::Enabled(GetDlgItem(g_dialog, IDC_START)); }
int ShownInterval() { return atoi(hostctl::Text(GetDlgItem(g_dialog, IDC_SPEED_LABEL)).c_str()); }

long NextTick(HWND pet, long from)
{
    long now = from;
    hostctl::WaitUntil([&] { return (now = Paints(pet)) != from; }, 5000);
    return now;
}

// Start with the pets running; the new worker thread's id.
long StartWorker()
{
    std::set<long> before = Tasks();
    hostctl::Click(GetDlgItem(g_dialog, IDC_START));
    long tid = 0;
    hostctl::WaitUntil(
        [&] {
            for (long t : Tasks())
                if (!before.count(t)) tid = t;
            return tid != 0;
        },
        5000);
    return tid;
}

void StopWorker()
{
    hostctl::Click(GetDlgItem(g_dialog, IDC_STOP));
    hostctl::WaitUntil([] { return !Running(); }, 10000);
}

struct Window {
    double ms;
    long ticks;
};

// From one paint of the first pet to the one at least `ticks` later. The
// counter is read seldom until the last two ticks, so that the reads hardly
// add to the pet's load; the bare loop has no reader at all.
Window ToolWindow(int ticks, double tickMs)
{
    HWND pet = g_pets[0];
    long first = NextTick(pet, Paints(pet));
    double t0 = NowMs();
    for (;;) {
        long left = ticks - 2 - (Paints(pet) - first);
        if (left <= 0) break;
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(std::max(1.0, left * tickMs / 2)));
    }
    long last = Paints(pet);
    while (last - first < ticks) last = NextTick(pet, last);
    return Window{NowMs() - t0, last - first};
}

// The worker's tick with nothing of the tool around it: the same sleep, then
// for every pet the same check and the same bounded send, at the same timer
// resolution. ms per tick.
double BareLoopMs(int interval, int ticks)
{
    timeBeginPeriod(1);
    double t0 = NowMs();
    for (int k = 0; k < ticks; k++) {
        Sleep((DWORD)interval);
        for (HWND pet : g_pets) {
            if (!IsWindow(pet)) continue;
            DWORD_PTR answer;
            SendMessageTimeoutA(pet, WM_PAINT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, BARE_PAINT_TIMEOUT_MS, &answer);
        }
    }
    double ms = NowMs() - t0;
    timeEndPeriod(1);
    return ms / ticks;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Entered and left with the run stopped.
void Tick(benchmark::State& state)
{
    int position = (int)state.range(0);
    hostctl::ScrollTrackbar(GetDlgItem(g_dialog, IDC_SPEED_SLIDER), TB_THUMBPOSITION, position);
    int expected = (int)std::pow(10.0, position / 333.0);
    hostctl::WaitUntil([&] { return ShownInterval() == expected || ShownInterval() == expected - 1; }, 3000);
    int interval = ShownInterval();
    double tick = interval + g_handlingMs;
    int ticks = std::max(g_windowTicks, (int)(g_windowMs / tick));
    for (auto _ : state) {
        std::vector<double> tool, bare, vsBare;
        double cpuMs = 0, total = 0;
        long cpuTicks = 0;
        for (int r = 0; r < g_rounds; r++) {
            long tid = StartWorker();
            double cpu0 = ThreadCpuMs(tid);
            Window w = ToolWindow(ticks, tick);
            cpuMs += ThreadCpuMs(tid) - cpu0;
            cpuTicks += w.ticks;
            StopWorker();
            double bareMs = BareLoopMs(interval, ticks);
            tool.push_back(w.ms / (double)w.ticks);
            bare.push_back(bareMs);
            vsBare.push_back(bareMs / tool.back());
            total += w.ms + bareMs * ticks;
        }
        state.SetIterationTime(total / 1000.0);
        double achievedMs = Median(tool);
        state.counters["interval_ms"] = interval;
        state.counters["handling_ms"] = g_handlingMs;
        state.counters["achieved_ms"] = achievedMs;
        state.counters["ticks_per_s"] = 1000.0 / achievedMs;
        state.counters["ideal_per_s"] = 1000.0 / tick;
        state.counters["ratio"] = tick / achievedMs;
        state.counters["ratio_bare"] = interval / achievedMs;
        state.counters["bare_ms"] = Median(bare);
        state.counters["vs_bare"] = Median(vsBare);
        state.counters["vs_bare_min"] = *std::min_element(vsBare.begin(), vsBare.end());
        state.counters["vs_bare_max"] = *std::max_element(vsBare.begin(), vsBare.end());
        state.counters["rounds"] = g_rounds;
        state.counters["window_ticks"] = ticks;
        state.counters["worker_cpu_us_per_tick"] = cpuMs * 1000.0 / (double)cpuTicks;
    }
}

// Runs the program with the settings file written first; Start, and the time
// until every pet has had a paint; then Stop, the handling time measured from
// here, and Start again with the pets running, and Stop.
bool StartRun(int pets, double* launchMs, double* runningMs)
{
    hostctl::Reset();
    hostctl::SetClockSpeed(1);
    char pattern[] = "/tmp/kff-bench-XXXXXX";
    if (!mkdtemp(pattern)) return false;
    std::string dir = g_dir = pattern;
    std::string file = dir + "/KeloFastForward.dat";
    int32_t count = pets, speed = 333;
    WritePrivateProfileStructA("Pellimora", KEY_LAUNCH_COUNT, &count, 4, file.c_str());
    WritePrivateProfileStructA("Pellimora", KEY_UPDATE_SPEED, &speed, 4, file.c_str());
    hostctl::SetModuleFileName((dir + "/KeloFastForward.exe").c_str());
    hostctl::RegisterProgram(PETS_DIR "kelopet.exe", KeloPetMain);
    hostctl::SetRegistryString(PET_REGISTRY_KEY, PET_PATH_VALUE, PETS_DIR);
    hostctl::StartProgram(WinMain);
    g_dialog = hostctl::WaitForDialog();
    if (!g_dialog) return false;

    double t0 = NowMs();
    hostctl::Click(GetDlgItem(g_dialog, IDC_START));
    bool all = hostctl::WaitUntil(
        [&] {
            PetWindowList list;
            CollectPetWindows(&list);
            if ((int)list.size() < pets) return false;
            for (HWND pet : list)
                if (Paints(pet) == 0) return false;
            g_pets = list;
            return true;
        },
        120000);
    *launchMs = NowMs() - t0;
    if (!all) return false;

    hostctl::Click(GetDlgItem(g_dialog, IDC_STOP));
    hostctl::WaitUntil([] { return !Running(); }, 10000);
    int reps = std::max(5, 2000 / pets);
    double h0 = NowMs();
    for (int r = 0; r < reps; r++)
        for (HWND pet : g_pets) SendMessageA(pet, WM_PAINT, 0, 0);
    g_handlingMs = (NowMs() - h0) / reps;

    std::vector<long> counts;
    for (HWND pet : g_pets) counts.push_back(Paints(pet));
    t0 = NowMs();
    hostctl::Click(GetDlgItem(g_dialog, IDC_START));
    for (size_t i = 0; i < g_pets.size(); i++) hostctl::WaitUntil([&] { return Paints(g_pets[i]) > counts[i]; }, 10000);
    *runningMs = NowMs() - t0;
    StopWorker();
    return true;
}

void Once(benchmark::State& state, double ms, double runningMs, int pets)
{
    for (auto _ : state) state.SetIterationTime(ms / 1000.0);
    state.counters["pets"] = pets;
    state.counters["start_launch_ms"] = ms;
    state.counters["start_running_ms"] = runningMs;
    state.counters["handling_ms"] = g_handlingMs;
}

} // namespace

int main(int argc, char** argv)
{
    int pets = 10;
    std::vector<int> positions;
    std::vector<char*> rest;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "--pets=", 7) == 0)
            pets = atoi(argv[i] + 7);
        else if (strncmp(argv[i], "--rounds=", 9) == 0)
            g_rounds = std::max(1, atoi(argv[i] + 9));
        else if (strncmp(argv[i], "--window_ticks=", 15) == 0)
            g_windowTicks = std::max(2, atoi(argv[i] + 15));
        else if (strncmp(argv[i], "--window_ms=", 12) == 0)
            g_windowMs = atof(argv[i] + 12);
        else if (strncmp(argv[i], "--positions=", 12) == 0)
            for (char* p = strtok(argv[i] + 12, ","); p; p = strtok(NULL, ",")) positions.push_back(atoi(p));
        else
            rest.push_back(argv[i]);
    }
    if (positions.empty()) positions = {0, 333, 666};
    int restCount = (int)rest.size();
    benchmark::Initialize(&restCount, rest.data());
    if (pets < 1 || pets > 100) {
        fprintf(stderr, "--pets=1..100\n");
        return 2;
    }
    double launchMs = 0, runningMs = 0;
    if (!StartRun(pets, &launchMs, &runningMs)) {
        fprintf(stderr, "the run with %d pets could not be made\n", pets);
        return 1;
    }
    std::string prefix = "pets:" + std::to_string(pets) + "/";
    benchmark::RegisterBenchmark((prefix + "StartToFastForward").c_str(), Once, launchMs, runningMs, pets)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::internal::Benchmark* tick = benchmark::RegisterBenchmark((prefix + "Tick").c_str(), Tick);
    tick->ArgName("pos");
    for (int position : positions) tick->Args({position});
    tick->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    hostctl::Click(GetDlgItem(g_dialog, IDC_STOP));
    hostctl::WaitUntil([] { return !Running(); }, 10000);
    hostctl::CloseByUser(g_dialog);
    hostctl::WaitForProgramExit();
    hostctl::Reset();
    remove((g_dir + "/KeloFastForward.dat").c_str());
    rmdir(g_dir.c_str());
    return 0;
}
