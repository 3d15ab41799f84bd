/* Kernel handles: threads, processes and mutexes as the program holds them,
   each with the access it was opened with and the process that owns it, and
   the waits and closing on them. A named mutex is one object for every
   process of the world, as a name in the session is on Windows. */
#include "host/internal.h"

namespace host {

namespace {
std::map<uintptr_t, KernelHandle> g_handles;
uintptr_t g_nextHandle = 0x4000;
/* Named mutexes, kept while a handle to them is open. */
std::map<std::string, std::weak_ptr<MutexRec>> g_mutexNames;

/* Takes the mutex for the thread when it is free, its own, or left by a
   thread that ended (abandoned); false while another live thread owns it. */
bool TakeMutex(Lock& lk, MutexRec* m, ThreadRec* self, bool* abandoned)
{
    RequireWorldLock(lk);
    *abandoned = m->owner && m->owner != self && m->owner->ended;
    if (m->owner && m->owner != self && !*abandoned) return false;
    if (m->owner != self) m->count = 0;
    m->owner = self;
    m->count++;
    return true;
}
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
    g_mutexNames.clear();
}

} // namespace host

using namespace host;

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    {
        auto it = g_handles.find((uintptr_t)handle);
        bool mutex = it != g_handles.end() && it->second.mutex;
        RecordCall("WaitForSingleObject %s%lu", mutex ? "mutex " : "", (unsigned long)timeoutMs);
    }
    double end = TimerDeadline(lk, self, timeoutMs);
    for (;;) {
        auto it = g_handles.find((uintptr_t)handle);
        if (it == g_handles.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        KernelHandle& h = it->second;
        if (h.mutex) {
            bool abandoned = false;
            if (TakeMutex(lk, h.mutex.get(), self, &abandoned)) return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
        } else if (h.process && !(h.access & SYNCHRONIZE)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return WAIT_FAILED;
        }
        bool signalled = h.mutex ? false : h.thread ? h.thread->ended : h.process->terminated;
        if (signalled) return WAIT_OBJECT_0;
        if (SimNowMs() >= end) return WAIT_TIMEOUT;
        /* A waiting thread handles no messages: it only watches the object. */
        BlockUntil(lk, self, g_kernelCv, end, "WaitForSingleObject");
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

/* The security attributes are not looked at; an existing name gives the
   same mutex, with ERROR_ALREADY_EXISTS, and initialOwner is then ignored. */
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name)
{
    (void)attributes;
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    RecordCall("CreateMutexA %s", name ? name : "(null)");
    std::shared_ptr<MutexRec> m;
    if (name) m = g_mutexNames[name].lock();
    bool existed = m != nullptr;
    if (!m) {
        m = std::make_shared<MutexRec>();
        m->name = name ? name : "";
        if (name) g_mutexNames[name] = m;
        if (initialOwner) {
            m->owner = self;
            m->count = 1;
        }
    }
    HANDLE h = NewKernelHandle(lk, nullptr, nullptr, SYNCHRONIZE | MUTEX_MODIFY_STATE);
    g_handles[(uintptr_t)h].mutex = m;
    SetLastError(existed ? ERROR_ALREADY_EXISTS : 0);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    RecordCall("ReleaseMutex");
    auto it = g_handles.find((uintptr_t)mutex);
    if (it == g_handles.end() || !it->second.mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    MutexRec* m = it->second.mutex.get();
    if (m->owner != self) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--m->count == 0) {
        m->owner = nullptr;
        WakeKernelWaiters(lk);
    }
    return TRUE;
}
