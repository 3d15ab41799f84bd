/* Test controls of the simulated processes: the programs installed, the
   current directory, and what a task manager would see and do. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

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

void SetCurrentDirectory(const char* path)
{
    Lock lk(g_lock);
    g_currentDir = path;
}

std::vector<DWORD> LiveProcesses()
{
    Lock lk(g_lock);
    std::vector<DWORD> out;
    for (auto& kv : g_processes)
        if (!kv.second->isTool && !kv.second->terminated) out.push_back(kv.first);
    return out;
}

void KillProcess(DWORD pid)
{
    Lock lk(g_lock);
    auto it = g_processes.find(pid);
    if (it != g_processes.end()) TerminateProcessLocked(lk, it->second.get(), 1);
}

int ProcessesStarted()
{
    Lock lk(g_lock);
    return g_processesStarted;
}

} // namespace hostctl
