/* Test controls of the simulated world as a whole: ending it between tests. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void Reset()
{
    {
        Lock lk(g_lock);
        for (auto& kv : g_processes)
            if (kv.second->pid != TestProcess(lk)->pid) EndProcess(lk, kv.second.get(), 1);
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
        ResetMenus(lk);
        ResetControls(lk);
        ResetHandles(lk);
        ResetProcesses(lk);
        ResetThreads(lk);
        ResetProgram(lk);
    }
    ResetClock();
    ResetFaults();
    ResetRegistry();
    ResetRecording();
    SetAnsiCodePageNow(932);
}

} // namespace hostctl
