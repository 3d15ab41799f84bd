/* Test controls of the message queues: a synchronous poke on a window's
   thread, the sends still waiting there, and whether that thread waits in
   its queue. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

void RunOnWindowThread(HWND window, void (*fn)(void*), void* arg)
{
    SendInternal(window, HOSTMSG_RUN, (WPARAM)fn, (LPARAM)arg);
}

int PendingSends(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, window);
    if (!w) return 0;
    int n = 0;
    for (auto& r : w->thread->incoming)
        if (r->hwnd == window) n++;
    return n;
}

bool WaitsInQueue(HWND window)
{
    Lock lk(g_lock);
    Window* w = FindWindowRec(lk, window);
    return w && w->thread->waitingForMessages;
}

} // namespace hostctl
