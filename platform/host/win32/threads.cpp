/* Threads of the host layer: the record of every thread, the layer's own
   thread start and end, and the Win32 thread calls. A thread the layer didn't
   start (the test's own) joins the test process on its first call. */
#include <csetjmp>

#include "host/internal.h"

namespace host {

std::vector<std::unique_ptr<ThreadRec>> g_threads;

namespace {

/* Raised by every Reset: a thread's record from before it is stale. */
uint64_t g_generation = 1;

thread_local ThreadRec* t_self = nullptr;
/* The generation t_self belongs to; a Reset frees older records. */
thread_local uint64_t t_generation = 0;
DWORD g_nextId = 0x100;

/* A thread the layer didn't start leaves the simulated threads when it ends. */
struct ForeignThreadEnd {
    ~ForeignThreadEnd()
    {
        if (!t_self) return;
        Lock lk(g_lock);
        if (t_generation == g_generation) UncountThread(lk, t_self);
    }
};
thread_local ForeignThreadEnd t_foreignThreadEnd;

struct StartArgs {
    ThreadRec* rec;
    void (*body)(void*);
    void* arg;
};

/* Marks a thread ended and releases what Windows releases with it: its windows,
   the sends waiting for it, and the process once its last thread is gone. */
void FinishThread(ThreadRec* t)
{
    Lock lk(g_lock);
    if (t->ended) return;
    for (auto& r : t->handling) {
        r->done = true;
        if (r->sender) Wake(lk, r->sender);
    }
    t->handling.clear();
    t->ended = true;
    CompleteSends(lk, t);
    DestroyWindowsOf(lk, t);
    Process* p = t->proc;
    bool anyAlive = false;
    for (ThreadRec* o : p->threads)
        if (!o->ended) anyAlive = true;
    if (!anyAlive && !p->terminated) {
        p->terminated = true;
        if (p->exitCode == STILL_ACTIVE) p->exitCode = t->exitCode;
        CloseProcessHandles(lk, p->pid);
        ForgetClassesOf(lk, p->pid);
    }
    WakeKernelWaiters(lk);
    UncountThread(lk, t);
}

struct FinishGuard {
    ThreadRec* rec;
    ~FinishGuard() { FinishThread(rec); }
};

/* Where ExitThread leaves a thread the layer started for its end: past
   every frame of its body, none of them unwound. */
thread_local std::jmp_buf t_exitJump;
thread_local bool t_startedByTheLayer = false;

void ThreadMain(StartArgs args)
{
    t_self = args.rec;
    {
        Lock lk(g_lock);
        t_generation = args.rec->generation;
    }
    FinishGuard guard{args.rec};
    t_startedByTheLayer = true;
    if (setjmp(t_exitJump) == 0) args.body(args.arg);
}

} // namespace

DWORD NextId(Lock& lk)
{
    RequireWorldLock(lk);
    g_nextId += 4;
    return g_nextId;
}

ThreadRec* CurrentThreadIfKnown(Lock& lk)
{
    RequireWorldLock(lk);
    return t_self && t_generation == g_generation ? t_self : nullptr;
}

ThreadRec* Self(Lock& lk)
{
    if (t_self && t_generation == g_generation) return t_self;
    /* A thread the layer didn't start (the test's own): it joins the test process. */
    auto rec = std::make_unique<ThreadRec>();
    rec->tid = NextId(lk);
    rec->generation = g_generation;
    rec->proc = TestProcess(lk);
    rec->lastPumpMs = SimNowMs();
    rec->joined = true;
    rec->proc->threads.push_back(rec.get());
    CountThread(lk, rec.get());
    (void)&t_foreignThreadEnd; /* made now, so that it runs at the thread's end */
    t_self = rec.get();
    t_generation = g_generation;
    g_threads.push_back(std::move(rec));
    return t_self;
}

void ExitCurrentThread(Lock& lk, ThreadRec* self, DWORD code)
{
    if (self->exitCode == STILL_ACTIVE) self->exitCode = code;
    lk.unlock();
    /* Unwinds the thread's stack; FinishGuard in ThreadMain does the rest. */
    pthread_exit(nullptr);
}

ThreadRec* StartThread(Lock& lk, Process* p, void (*body)(void*), void* arg)
{
    auto rec = std::make_unique<ThreadRec>();
    rec->tid = NextId(lk);
    rec->generation = g_generation;
    rec->proc = p;
    rec->lastPumpMs = SimNowMs();
    ThreadRec* raw = rec.get();
    p->threads.push_back(raw);
    CountThread(lk, raw);
    g_threads.push_back(std::move(rec));
    raw->thread = std::thread(ThreadMain, StartArgs{raw, body, arg});
    return raw;
}

void JoinAllThreads()
{
    for (;;) {
        std::thread t;
        {
            Lock lk(g_lock);
            for (auto& rec : g_threads) {
                if (!rec->joined && rec->thread.joinable()) {
                    rec->joined = true;
                    t = std::move(rec->thread);
                    break;
                }
            }
        }
        if (!t.joinable()) return;
        t.join();
    }
}

void ResetThreads(Lock& lk)
{
    RequireWorldLock(lk);
    g_threads.clear();
    g_generation++;
    ResetScheduler(lk);
}

} // namespace host

using namespace host;

namespace {
struct ThreadStart {
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
};
void RunThreadRoutine(void* p)
{
    ThreadStart s = *(ThreadStart*)p;
    delete (ThreadStart*)p;
    DWORD code = s.start(s.param);
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (self->exitCode == STILL_ACTIVE) self->exitCode = code;
}
} // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId)
{
    (void)attributes;
    (void)stackSize;
    (void)flags;
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    RecordCall("CreateThread");
    if (g_faults.createThread) {
        SetLastError(8); /* ERROR_NOT_ENOUGH_MEMORY */
        return NULL;
    }
    ThreadRec* t = StartThread(lk, self->proc, RunThreadRoutine, new ThreadStart{start, param});
    if (threadId) *threadId = t->tid;
    return NewKernelHandle(lk, t, nullptr, 0x1FFFFF);
}

/* Windows ends the thread where it stands: its stack is never unwound, so
   no destructor of it runs, and what the thread left to one stays (a leak
   the sanitizers see). A thread the layer started does the same here: it
   jumps back to its start, past its body's frames. The test's own threads
   unwind. */
void ExitThread(DWORD exitCode)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (!t_startedByTheLayer) ExitCurrentThread(lk, self, exitCode);
    if (self->exitCode == STILL_ACTIVE) self->exitCode = exitCode;
    lk.unlock();
    std::longjmp(t_exitJump, 1);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code)
{
    Lock lk(g_lock);
    KernelHandle* h = FindKernelHandle(lk, thread);
    if (!h || !h->thread || !code) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *code = h->thread->ended ? h->thread->exitCode : STILL_ACTIVE;
    return TRUE;
}

DWORD GetCurrentThreadId(void)
{
    Lock lk(g_lock);
    return Self(lk)->tid;
}
