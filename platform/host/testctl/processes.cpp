/* Test controls of the simulated processes: the program under test, the
   programs installed, and what a task manager would see and do. */
#include <cstdio>
#include <cstdlib>

#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace {

/* The instance handle the program's entry gets, as an exe's is on Windows. */
const HINSTANCE kProgramInstance = (HINSTANCE)(uintptr_t)0x400000;

DWORD g_programPid = 0;
bool g_programDone = false;
int g_programResult = -1;
/* Programs started in this host process, whatever Reset did meanwhile. */
int g_programsEverStarted = 0;

void RunProgramMain(void* main)
{
    char empty[1] = {0};
    int code = ((hostctl::ProgramMain)main)(kProgramInstance, NULL, empty, SW_SHOWNORMAL);
    Lock lk(g_lock);
    g_programResult = code;
    g_programDone = true;
    /* Returning from the entry ends the process and with it any thread that is still running. */
    ThreadRec* self = Self(lk);
    EndProcess(lk, self->proc, (DWORD)code);
}

/* The program's process, or the test process before a program has started. */
Process* ProgramProcess(Lock& lk)
{
    auto it = g_processes.find(g_programPid);
    return it != g_processes.end() ? it->second.get() : TestProcess(lk);
}

} // namespace

void host::ResetProgram(Lock& lk)
{
    RequireWorldLock(lk);
    g_programPid = 0;
    g_programDone = false;
    g_programResult = -1;
}

namespace hostctl {

void StartProgram(ProgramMain main, const void* resources, size_t resourcesSize)
{
    /* A program's file-scope state (its caches, its paths) lives for the
       host process, which no Reset clears: a second program would start
       with the first's and fail later, and in ways of its own. */
    if (++g_programsEverStarted > 1) {
        std::fprintf(stderr, "host layer: a second program started in this host process, which still holds the "
                             "first's file-scope state: run one row per process (ctest runs each in its own)\n");
        std::abort();
    }
    Lock lk(g_lock);
    auto p = std::make_unique<Process>();
    p->pid = NextId(lk);
    p->instance = kProgramInstance;
    p->resources = (const unsigned char*)resources;
    p->resourcesSize = resources ? resourcesSize : 0;
    Process* raw = p.get();
    g_processes[raw->pid] = std::move(p);
    g_programPid = raw->pid;
    g_programDone = false;
    StartThread(lk, raw, RunProgramMain, (void*)main);
}

HWND WaitForDialog(uint64_t timeoutSimMs)
{
    HWND found = NULL;
    WaitUntil(
        [&] {
            Lock lk(g_lock);
            for (HWND h : g_topLevel) {
                Window* w = FindWindowRec(lk, h);
                if (w && w->isDialog && (w->style & WS_VISIBLE) && w->thread->proc->pid == g_programPid) {
                    found = h;
                    return true;
                }
            }
            return false;
        },
        timeoutSimMs);
    return found;
}

int WaitForProgramExit(uint64_t timeoutSimMs)
{
    bool done = WaitUntil(
        [] {
            Lock lk(g_lock);
            return g_programDone;
        },
        timeoutSimMs);
    Lock lk(g_lock);
    return done ? g_programResult : -1;
}

bool ProgramRunning()
{
    Lock lk(g_lock);
    return g_programPid != 0 && !g_programDone;
}

DWORD ProgramProcessId()
{
    Lock lk(g_lock);
    return ProgramProcess(lk)->pid;
}

int ProgramThreadCount()
{
    Lock lk(g_lock);
    int n = 0;
    for (ThreadRec* t : ProgramProcess(lk)->threads)
        if (!t->ended) n++;
    return n;
}

int ProgramHandleCount()
{
    Lock lk(g_lock);
    return KernelHandleCount(lk, ProgramProcess(lk)->pid);
}

void RegisterProgram(const char* exePath, ProgramMain main)
{
    Lock lk(g_lock);
    for (auto& e : g_programs) {
        if (SameTextIgnoringCase(e.path, exePath)) {
            e.main = main;
            return;
        }
    }
    g_programs.push_back(ProgramEntry{exePath, main});
}

std::vector<DWORD> LiveProcesses()
{
    Lock lk(g_lock);
    std::vector<DWORD> out;
    for (auto& kv : g_processes)
        if (kv.second->created && !kv.second->terminated) out.push_back(kv.first);
    return out;
}

void KillProcess(DWORD pid)
{
    Lock lk(g_lock);
    auto it = g_processes.find(pid);
    if (it != g_processes.end()) EndProcess(lk, it->second.get(), 1);
}

int ProcessesStarted()
{
    Lock lk(g_lock);
    return g_processesStarted;
}

} // namespace hostctl
