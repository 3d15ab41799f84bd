// The fast-forward worker on the host layer, in real time: the program runs
// with N simulated stand-in pets (--pets=N, one pet count per process, since
// the program's file-scope state lives per process), and each benchmark moves
// the speed slider to one position and measures the achieved tick interval
// against 1000 / (UpdateInterval + the pets' handling time), with the worker
// thread's CPU time per tick. The time from Start until every pet is
// fast-forwarded is measured once, before the benchmarks. Figures are
// reported as counters, not judged.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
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
long g_workerTid;
std::string g_dir;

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

void Tick(benchmark::State& state)
{
    int position = (int)state.range(0);
    hostctl::ScrollTrackbar(GetDlgItem(g_dialog, IDC_SPEED_SLIDER), TB_THUMBPOSITION, position);
    int expected = (int)std::pow(10.0, position / 333.0);
    hostctl::WaitUntil([&] { return ShownInterval() == expected || ShownInterval() == expected - 1; }, 3000);
    int interval = ShownInterval();
    // The pause under way when the slider moved still has the old length.
    NextTick(g_pets[0], NextTick(g_pets[0], Paints(g_pets[0])));
    double tick = interval + g_handlingMs;
    int ticks = std::max(4, (int)(1500 / tick));
    for (auto _ : state) {
        long first = NextTick(g_pets[0], Paints(g_pets[0]));
        double t0 = NowMs(), cpu0 = ThreadCpuMs(g_workerTid);
        long last = first;
        while (last - first < ticks) last = NextTick(g_pets[0], last);
        double ms = NowMs() - t0, cpu = ThreadCpuMs(g_workerTid) - cpu0;
        state.SetIterationTime(ms / 1000.0);
        double achievedMs = ms / (double)(last - first);
        state.counters["interval_ms"] = interval;
        state.counters["handling_ms"] = g_handlingMs;
        state.counters["achieved_ms"] = achievedMs;
        state.counters["ticks_per_s"] = 1000.0 / achievedMs;
        state.counters["ideal_per_s"] = 1000.0 / tick;
        state.counters["ratio"] = tick / achievedMs;
        state.counters["ratio_bare"] = interval / achievedMs;
        state.counters["worker_cpu_us_per_tick"] = cpu * 1000.0 / (double)(last - first);
    }
}

// Runs the program with the settings file written first; Start, and the time
// until every pet has had a paint; then Stop, the handling time measured from
// here, and Start again with the pets running.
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

    std::set<long> before = Tasks();
    double t0 = NowMs();
    hostctl::Click(GetDlgItem(g_dialog, IDC_START));
    // The worker is the first thread that Start makes; the pets come after it.
    hostctl::WaitUntil([&] { return Tasks().size() > before.size(); }, 5000);
    for (long tid : Tasks())
        if (!before.count(tid)) {
            g_workerTid = tid;
            break;
        }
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
    before = Tasks();
    t0 = NowMs();
    hostctl::Click(GetDlgItem(g_dialog, IDC_START));
    for (size_t i = 0; i < g_pets.size(); i++) hostctl::WaitUntil([&] { return Paints(g_pets[i]) > counts[i]; }, 10000);
    *runningMs = NowMs() - t0;
    for (long tid : Tasks())
        if (!before.count(tid)) {
            g_workerTid = tid;
            break;
        }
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
    std::vector<char*> rest;
    for (int i = 0; i < argc; i++) {
        if (strncmp(argv[i], "--pets=", 7) == 0)
            pets = atoi(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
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
    benchmark::RegisterBenchmark((prefix + "Tick").c_str(), Tick)
        ->ArgName("pos")
        ->Args({0})->Args({200})->Args({333})->Args({500})->Args({666})->Args({800})->Args({1000})
        ->UseManualTime()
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
