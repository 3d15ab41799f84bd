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
            Wake(lk, t.get());
            CompleteSends(lk, t.get());
            DestroyWindowsOf(lk, t.get());
        }
        WakeKernelWaiters(lk);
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
    ResetClock(true);
    ResetFaults();
    ResetRegistry();
    ResetRecording();
    SetAnsiCodePageNow(932);
    /* The caller counts among the simulated threads from here: time can't
       move on while the test itself runs. */
    Lock lk(g_lock);
    Self(lk);
}

} // namespace hostctl
