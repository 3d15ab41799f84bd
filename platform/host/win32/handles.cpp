/* Kernel handles: threads and processes as the program holds them, each with
   the access it was opened with and the process that owns it, and the waits
   and closing on them. */
#include "host/internal.h"

namespace host {

namespace {
std::map<uintptr_t, KernelHandle> g_handles;
uintptr_t g_nextHandle = 0x4000;
} // namespace

HANDLE NewKernelHandle(Lock& lk, ThreadRec* thread, Process* process, DWORD access)
{
    KernelHandle h;
    h.thread = thread;
    h.process = process;
    h.access = access;
    h.ownerPid = Self(lk)->proc->pid;
    g_nextHandle += 4;
    g_handles[g_nextHandle] = h;
    return (HANDLE)g_nextHandle;
}

int KernelHandleCount(Lock& lk, DWORD ownerPid)
{
    RequireWorldLock(lk);
    int n = 0;
    for (auto& kv : g_handles)
        if (kv.second.ownerPid == ownerPid) n++;
    return n;
}

void CloseProcessHandles(Lock& lk, DWORD ownerPid)
{
    RequireWorldLock(lk);
    if (ownerPid == TEST_PROCESS_ID) return;
    for (auto it = g_handles.begin(); it != g_handles.end();)
        it = it->second.ownerPid == ownerPid ? g_handles.erase(it) : std::next(it);
}

KernelHandle* FindKernelHandle(Lock& lk, HANDLE handle)
{
    RequireWorldLock(lk);
    auto it = g_handles.find((uintptr_t)handle);
    return it == g_handles.end() ? nullptr : &it->second;
}

void ResetHandles(Lock& lk)
{
    RequireWorldLock(lk);
    g_handles.clear();
}

} // namespace host

using namespace host;

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    RecordCall("WaitForSingleObject %lu", (unsigned long)timeoutMs);
    double end = timeoutMs == INFINITE ? 1e300 : SimNowMs() + timeoutMs;
    for (;;) {
        auto it = g_handles.find((uintptr_t)handle);
        if (it == g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        KernelHandle& h = it->second;
        if (h.process && !(h.access & SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        bool signalled = h.thread ? h.thread->ended : h.process->terminated;
        if (signalled) return WAIT_OBJECT_0;
        double left = end - SimNowMs();
        if (left <= 0) return WAIT_TIMEOUT;
        /* A waiting thread handles no messages: it only watches the object. */
        g_kernelCv.wait_until(lk, RealDeadline(left));
        CheckTerminated(lk, self);
    }
}

BOOL CloseHandle(HANDLE handle)
{
    Lock lk(g_lock);
    if (g_handles.erase((uintptr_t)handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

