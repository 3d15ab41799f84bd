/* Test controls: resetting the simulated world, running the program, and the
   recording of platform calls, with the one helper through which the Win32
   surface records. */
#include "host/testctl.h"

#include <cstdarg>
#include <cstdio>

#include "host/internal.h"

using namespace host;

namespace {

std::mutex g_recLock;
bool g_recording = false;
std::vector<std::string> g_record;
bool g_timelineOn = false;
std::vector<hostctl::Moment> g_timeline;

DWORD g_toolPid = 0;
bool g_programDone = false;
int g_programResult = -1;

void RunToolMain(void* main)
{
    char empty[1] = {0};
    int code = ((hostctl::ProgramMain)main)(g_toolInstance, NULL, empty, SW_SHOWNORMAL);
    Lock lk(g_lock);
    g_programResult = code;
    g_programDone = true;
    /* Returning from the entry ends the process and with it a worker that is still running. */
    ThreadRec* self = Self(lk);
    TerminateProcessLocked(lk, self->proc, (DWORD)code);
}

Process* ToolProcess(Lock& lk)
{
    auto it = g_processes.find(g_toolPid);
    return it != g_processes.end() ? it->second.get() : TestProcess(lk);
}

} // namespace

namespace hostctl {

void Reset()
{
    {
        Lock lk(g_lock);
        for (auto& kv : g_processes)
            if (kv.second->pid != TestProcess(lk)->pid) TerminateProcessLocked(lk, kv.second.get(), 1);
        /* Threads the test process started through the layer end at their next blocking call. */
        for (auto& t : g_threads) {
            if (t->thread.joinable()) t->killed = true;
            t->cv.notify_all();
            CompleteSends(lk, t.get());
            DestroyWindowsOf(lk, t.get());
        }
        g_kernelCv.notify_all();
    }
    JoinAllThreads();
    {
        Lock lk(g_lock);
        ResetWindows(lk);
        ResetMenus();
        ResetControls();
        ResetHandles(lk);
        ResetProcesses(lk);
        ResetThreads(lk);
        g_toolPid = 0;
        g_programDone = false;
        g_programResult = -1;
    }
    ResetClock();
    ResetTimerPeriods();
    ResetFaults();
    ResetRegistry();
    std::lock_guard<std::mutex> g(g_recLock);
    g_recording = false;
    g_record.clear();
    g_timelineOn = false;
    g_timeline.clear();
}

void StartProgram(ProgramMain main)
{
    Lock lk(g_lock);
    auto p = std::make_unique<Process>();
    p->pid = NextId();
    p->isTool = true;
    p->exePath = "KeloFastForward.exe";
    Process* raw = p.get();
    g_processes[raw->pid] = std::move(p);
    g_toolPid = raw->pid;
    g_programDone = false;
    StartThread(lk, raw, RunToolMain, (void*)main);
}

HWND WaitForDialog(uint64_t timeoutSimMs)
{
    HWND found = NULL;
    WaitUntil(
        [&] {
            Lock lk(g_lock);
            for (HWND h : g_topLevel) {
                Window* w = FindWindowRec(h);
                if (w && w->isDialog && (w->style & WS_VISIBLE) && w->thread->proc->pid == g_toolPid) {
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
    return g_toolPid != 0 && !g_programDone;
}

DWORD ToolProcessId()
{
    Lock lk(g_lock);
    return ToolProcess(lk)->pid;
}

int ToolThreadCount()
{
    Lock lk(g_lock);
    int n = 0;
    for (ThreadRec* t : ToolProcess(lk)->threads)
        if (!t->ended) n++;
    return n;
}

int ToolHandleCount()
{
    Lock lk(g_lock);
    return KernelHandleCount(lk, ToolProcess(lk)->pid);
}

void StartRecording()
{
    std::lock_guard<std::mutex> g(g_recLock);
    g_record.clear();
    g_recording = true;
}

std::vector<std::string> StopRecording()
{
    std::lock_guard<std::mutex> g(g_recLock);
    g_recording = false;
    std::vector<std::string> out;
    out.swap(g_record);
    return out;
}

std::vector<std::string> TakeRecording()
{
    std::lock_guard<std::mutex> g(g_recLock);
    std::vector<std::string> out;
    out.swap(g_record);
    return out;
}

void Record(const std::string& line)
{
    std::lock_guard<std::mutex> g(g_recLock);
    if (g_recording) g_record.push_back(line);
}

bool Recording()
{
    std::lock_guard<std::mutex> g(g_recLock);
    return g_recording;
}

void StartTimeline()
{
    std::lock_guard<std::mutex> g(g_recLock);
    g_timeline.clear();
    g_timelineOn = true;
}

std::vector<Moment> StopTimeline()
{
    std::lock_guard<std::mutex> g(g_recLock);
    g_timelineOn = false;
    std::vector<Moment> out;
    out.swap(g_timeline);
    return out;
}

std::vector<Moment> Timeline()
{
    std::lock_guard<std::mutex> g(g_recLock);
    return g_timeline;
}

bool TimelineOn()
{
    std::lock_guard<std::mutex> g(g_recLock);
    return g_timelineOn;
}

void NoteMoment(uint64_t simMs, const std::string& what)
{
    std::lock_guard<std::mutex> g(g_recLock);
    if (g_timelineOn) g_timeline.push_back(Moment{simMs, what});
}

std::string Hex(const char* bytes)
{
    return HexText(bytes);
}

} // namespace hostctl

void host::RecordCall(const char* format, ...)
{
    if (!hostctl::Recording()) return;
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    int n = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string line(n > 0 ? (size_t)n : 0, '\0');
    if (n > 0) std::vsnprintf(&line[0], (size_t)n + 1, format, again);
    va_end(again);
    hostctl::Record(line);
}
