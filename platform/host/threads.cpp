/* Threads, processes, kernel handles and critical sections of the host layer.
   A simulated process is a set of threads with its own id; terminating it
   destroys its windows at once and ends each of its threads at that thread's
   next blocking call, as far as the host can end a thread. */
#include <pthread.h>

#include <cstdio>

#include "host/internal.h"
#include "host/testctl.h"

namespace host {

// Runs simulated processes as groups of real host threads and gives the Win32 calls their handles,
// exit codes and waits. CreateThread and CreateProcessA go through StartThread to ThreadMain,
// which runs the body and leaves the end to FinishGuard. Terminating a process marks it and
// releases its windows, sends and handles, while its threads leave later through CheckTerminated.
// g_lock guards the shared records, and g_kernelCv wakes waiters when a thread or process ends.
// JoinAllThreads must come before ResetThreads, which frees the records.
std::mutex g_lock;
std::condition_variable g_kernelCv;
std::vector<std::unique_ptr<ThreadRec>> g_threads;
std::map<DWORD, std::unique_ptr<Process>> g_processes;
uint64_t g_generation = 1;

namespace {

thread_local ThreadRec* t_self = nullptr;
/* The generation t_self belongs to; a Reset frees older records. */
thread_local uint64_t t_generation = 0;
// Process and thread ids share this counter, so the two kinds don't collide. The first id is
// 0x104, well above kTestPid.
DWORD g_nextId = 0x100;
DWORD g_lastErrorDummy = 0;
thread_local DWORD t_lastError = 0;
const DWORD kTestPid = 8;

// Exactly one of thread and process is set, and callers tell the kind of handle by which one is
// null. ownerPid is the process that opened the handle, not the one it refers to.
struct KernelHandle {
    ThreadRec* thread = nullptr;
    Process* process = nullptr;
    DWORD access = 0;
    DWORD ownerPid = 0;
};
std::map<uintptr_t, KernelHandle> g_handles;
uintptr_t g_nextHandle = 0x4000;

bool g_failCreateThread = false;
bool g_failOpenProcess = false;
bool g_failTerminate = false;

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
    // Sends this thread was still handling will get no answer from it, so they are marked done and
    // their senders woken; otherwise those would go on waiting.
    for (auto& r : t->handling) {
        r->done = true;
        if (r->sender) r->sender->cv.notify_all();
    }
    t->handling.clear();
    t->ended = true;
    CompleteSends(lk, t);
    DestroyWindowsOf(lk, t);
    Process* p = t->proc;
    bool anyAlive = false;
    for (ThreadRec* o : p->threads)
        if (!o->ended) anyAlive = true;
    // The last thread to end ends its process and, unless a code is already set, gives it its own:
    // threads returning 0 and then 5 leave 5. After TerminateProcessLocked the mark is set and
    // that call's code stands.
    if (!anyAlive && !p->terminated) {
        p->terminated = true;
        if (p->exitCode == STILL_ACTIVE) p->exitCode = t->exitCode;
        CloseProcessHandles(lk, p->pid);
    }
    g_kernelCv.notify_all();
}

// Covers both ways out of a body, the plain return and the unwinding begun by ExitCurrentThread.
// FinishThread takes g_lock, so the thread must not hold it when this runs.
struct FinishGuard {
    ThreadRec* rec;
    ~FinishGuard() { FinishThread(rec); }
};

void ThreadMain(StartArgs args)
{
    t_self = args.rec;
    {
        // The caller of StartThread still holds g_lock, so the new thread waits here until that
        // caller is done. CreateThread can thus store the handle and the id before the body runs.
        Lock lk(g_lock);
        t_generation = args.rec->generation;
        args.rec->native = pthread_self();
    }
    FinishGuard guard{args.rec};
    args.body(args.arg);
}

} // namespace

DWORD NextId()
{
    g_nextId += 4;
    return g_nextId;
}

// Made on first use, so it comes back by itself after ResetThreads has emptied the map. isTool
// keeps it out of LiveProcesses.
Process* TestProcess(Lock& lk)
{
    (void)lk;
    auto it = g_processes.find(kTestPid);
    if (it != g_processes.end()) return it->second.get();
    auto p = std::make_unique<Process>();
    p->pid = kTestPid;
    p->isTool = true;
    p->exePath = "test";
    Process* raw = p.get();
    g_processes[kTestPid] = std::move(p);
    return raw;
}

ThreadRec* Self(Lock& lk)
{
    // The generation is compared before the record is used, because t_self may point to one that a
    // reset has freed. The test's thread then gets a new record.
    if (t_self && t_generation == g_generation) return t_self;
    /* A thread the layer didn't start (the test's own): it joins the test process. */
    auto rec = std::make_unique<ThreadRec>();
    rec->tid = NextId();
    rec->generation = g_generation;
    rec->proc = TestProcess(lk);
    rec->lastPumpMs = SimNowMs();
    rec->native = pthread_self();
    // There is no std::thread for a thread the host started, so JoinAllThreads has to pass over
    // it.
    rec->joined = true;
    rec->proc->threads.push_back(rec.get());
    t_self = rec.get();
    t_generation = g_generation;
    g_threads.push_back(std::move(rec));
    return t_self;
}

// Doesn't return when the thread has to end. Threads of the test process leave only when killed
// themselves, even if that process is marked terminated.
void CheckTerminated(Lock& lk, ThreadRec* self)
{
    if (self->killed || (self->proc->terminated && self->proc->pid != kTestPid))
        ExitCurrentThread(lk, self, self->proc->exitCode);
}

void ExitCurrentThread(Lock& lk, ThreadRec* self, DWORD code)
{
    // The first code stays: a thread whose process was terminated with 3 keeps 3 even if it then
    // calls ExitThread(0).
    if (self->exitCode == STILL_ACTIVE) self->exitCode = code;
    // FinishThread locks g_lock during the unwinding, and the mutex isn't recursive, so keeping it
    // here would deadlock.
    lk.unlock();
    /* Unwinds the thread's stack; FinishGuard in ThreadMain does the rest. */
    pthread_exit(nullptr);
}

// Needs g_lock held. Threads are not marked ended here: a wait on the process succeeds at once,
// while a wait on one of its threads lasts until that thread has really left. A second call
// changes nothing, so the first exit code stands.
void TerminateProcessLocked(Lock& lk, Process* p, DWORD code)
{
    if (p->terminated) return;
    p->terminated = true;
    p->exitCode = code;
    for (ThreadRec* t : p->threads) {
        if (t->exitCode == STILL_ACTIVE) t->exitCode = code;
        CompleteSends(lk, t);
        for (auto& r : t->handling) {
            r->done = true;
            if (r->sender) r->sender->cv.notify_all();
        }
        t->handling.clear();
        DestroyWindowsOf(lk, t);
        // Wakes a thread blocked on its own condition variable, so that it can notice the
        // termination.
        t->cv.notify_all();
    }
    CloseProcessHandles(lk, p->pid);
    g_kernelCv.notify_all();
}

ThreadRec* StartThread(Lock& lk, Process* p, void (*body)(void*), void* arg)
{
    (void)lk;
    auto rec = std::make_unique<ThreadRec>();
    rec->tid = NextId();
    rec->generation = g_generation;
    rec->proc = p;
    rec->lastPumpMs = SimNowMs();
    ThreadRec* raw = rec.get();
    // The record is in both lists before the host thread starts, so a termination reaches the
    // thread even if its body hasn't begun.
    p->threads.push_back(raw);
    g_threads.push_back(std::move(rec));
    raw->thread = std::thread(ThreadMain, StartArgs{raw, body, arg});
    return raw;
}

// The handle belongs to the calling thread's process, whatever it refers to. The counter isn't set
// back by a reset, so a handle kept from an earlier test is unknown and not mistaken for a new
// one.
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
    (void)lk;
    int n = 0;
    for (auto& kv : g_handles)
        if (kv.second.ownerPid == ownerPid) n++;
    return n;
}

void CloseProcessHandles(Lock& lk, DWORD ownerPid)
{
    (void)lk;
    if (ownerPid == kTestPid) return;
    for (auto it = g_handles.begin(); it != g_handles.end();)
        it = it->second.ownerPid == ownerPid ? g_handles.erase(it) : std::next(it);
}

// Joins one thread at a time with g_lock released, because an ending thread needs the lock in
// FinishThread. Each round searches from the front, so threads started during a join are found
// too. The threads must have been told to end before, or the join doesn't return.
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
    (void)lk;
    g_handles.clear();
    g_processes.clear();
    g_threads.clear();
    // Host threads that live on, such as the test's, see by this that their cached record is gone.
    g_generation++;
    g_failCreateThread = g_failOpenProcess = g_failTerminate = false;
    (void)g_lastErrorDummy;
}

} // namespace host

using namespace host;

/* ---- threads ---- */

namespace {
struct ThreadStart {
    LPTHREAD_START_ROUTINE start;
    LPVOID param;
};
void RunThreadRoutine(void* p)
{
    // Copied and freed before start runs, since start may leave through ExitThread and not come
    // back here.
    ThreadStart s = *(ThreadStart*)p;
    delete (ThreadStart*)p;
    DWORD code = s.start(s.param);
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    // A code set by the termination of the process wins over the returned one.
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
    // The recording's lock is taken inside g_lock here, so code holding the recording's lock must
    // not ask for g_lock.
    if (hostctl::Recording()) hostctl::Record("CreateThread");
    if (g_failCreateThread) {
        t_lastError = 8; /* ERROR_NOT_ENOUGH_MEMORY */
        return NULL;
    }
    ThreadRec* t = StartThread(lk, self->proc, RunThreadRoutine, new ThreadStart{start, param});
    if (threadId) *threadId = t->tid;
    // The caller has to close this handle; closing it doesn't stop the thread.
    return NewKernelHandle(lk, t, nullptr, 0x1FFFFF);
}

void ExitThread(DWORD exitCode)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    ExitCurrentThread(lk, self, exitCode);
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code)
{
    Lock lk(g_lock);
    auto it = g_handles.find((uintptr_t)thread);
    if (it == g_handles.end() || !it->second.thread) return FALSE;
    *code = it->second.thread->exitCode;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    if (hostctl::Recording()) hostctl::Record("WaitForSingleObject " + std::to_string(timeoutMs));
    // INFINITE becomes a deadline that simulated time doesn't reach, so one loop serves both
    // cases.
    double end = timeoutMs == INFINITE ? 1e300 : SimNowMs() + timeoutMs;
    for (;;) {
        // Looked up again each round, because the wait releases g_lock and the handle may be
        // closed meanwhile. The wait then fails.
        auto it = g_handles.find((uintptr_t)handle);
        if (it == g_handles.end()) {
            t_lastError = ERROR_INVALID_HANDLE;
            return WAIT_FAILED;
        }
        KernelHandle& h = it->second;
        // A process handle opened with PROCESS_TERMINATE alone can't be waited on; thread handles
        // aren't checked for rights.
        if (h.process && !(h.access & SYNCHRONIZE)) {
            t_lastError = ERROR_ACCESS_DENIED;
            return WAIT_FAILED;
        }
        bool signalled = h.thread ? h.thread->ended : h.process->terminated;
        if (signalled) return WAIT_OBJECT_0;
        // Checked after the object, so a timeout of 0 is a plain poll. Any ending thread wakes all
        // waiters, hence the new sum: woken after 200 of 500 ms, the wait goes on for 300.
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
        t_lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    return TRUE;
}

DWORD GetCurrentProcessId(void)
{
    Lock lk(g_lock);
    return Self(lk)->proc->pid;
}

DWORD GetCurrentThreadId(void)
{
    Lock lk(g_lock);
    return Self(lk)->tid;
}

HANDLE GetCurrentThread(void)
{
    // A pseudo handle as on Windows. It isn't in g_handles, so GetThreadTimes has to compare for
    // it.
    return (HANDLE)(intptr_t)-2;
}

HANDLE GetCurrentProcess(void)
{
    return (HANDLE)(intptr_t)-1;
}

BOOL GetThreadTimes(HANDLE thread, FILETIME* creation, FILETIME* exit, FILETIME* kernel, FILETIME* user)
{
    pthread_t native;
    {
        Lock lk(g_lock);
        if (thread == GetCurrentThread()) {
            native = Self(lk)->native;
        } else {
            auto it = g_handles.find((uintptr_t)thread);
            if (it == g_handles.end() || !it->second.thread || it->second.thread->ended) return FALSE;
            native = it->second.thread->native;
        }
    }
    clockid_t cid;
    struct timespec ts;
    if (pthread_getcpuclockid(native, &cid) != 0 || clock_gettime(cid, &ts) != 0) return FALSE;
    // FILETIME counts units of 100 ns: 2 s and 500 ns give 20000005. The thread's whole processor
    // time is reported as user time, and the other three values are zero.
    uint64_t units = (uint64_t)ts.tv_sec * 10000000ull + (uint64_t)ts.tv_nsec / 100;
    FILETIME zero = {0, 0};
    if (creation) *creation = zero;
    if (exit) *exit = zero;
    if (kernel) *kernel = zero;
    if (user) {
        user->dwLowDateTime = (DWORD)units;
        // The low half is full after about 429 s of processor time, so the rest has to go here.
        user->dwHighDateTime = (DWORD)(units >> 32);
    }
    return TRUE;
}

DWORD GetLastError(void)
{
    return t_lastError;
}

void SetLastError(DWORD error)
{
    t_lastError = error;
}

/* ---- critical sections ---- */

namespace {
const DWORD kLive = 0xC51C51C5;
const DWORD kDeleted = 0xDEADC5C5;
// Aborts with the call's name rather than touch a mutex that isn't there. The two marks tell a
// deleted section from one never initialised.
void CheckLive(LPCRITICAL_SECTION cs, const char* call)
{
    if (cs->magic != kLive || !cs->impl) {
        std::fprintf(stderr, "host layer: %s on a critical section that is %s\n", call,
                     cs->magic == kDeleted ? "deleted" : "not initialised");
        std::abort();
    }
}
} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    // Recursive because a Windows critical section lets its owner enter again; each entry needs
    // its own leave.
    cs->impl = new std::recursive_mutex;
    cs->magic = kLive;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    CheckLive(cs, "DeleteCriticalSection");
    delete (std::recursive_mutex*)cs->impl;
    cs->impl = nullptr;
    cs->magic = kDeleted;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    CheckLive(cs, "EnterCriticalSection");
    ((std::recursive_mutex*)cs->impl)->lock();
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    CheckLive(cs, "LeaveCriticalSection");
    ((std::recursive_mutex*)cs->impl)->unlock();
}

/* ---- processes ---- */

namespace {
struct ProgramEntry {
    std::string path;
    hostctl::ProgramMain main;
};
std::vector<ProgramEntry> g_programs;
std::string g_currentDir = "C:\\Work\\";
int g_processesStarted = 0;

bool SameText(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

struct ProgramStart {
    hostctl::ProgramMain main;
    HINSTANCE instance;
};
void RunProgram(void* p)
{
    ProgramStart s = *(ProgramStart*)p;
    delete (ProgramStart*)p;
    char empty[1] = {0};
    int code = s.main(s.instance, NULL, empty, SW_SHOWNORMAL);
    /* Returning from WinMain ends the whole process, as the C runtime does. */
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    self->exitCode = (DWORD)code;
    // Sets the code for the program's other threads, which end at their next blocking call. If the
    // process was terminated before, this does nothing and the earlier code stays.
    TerminateProcessLocked(lk, self->proc, (DWORD)code);
}
} // namespace

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info)
{
    (void)processAttributes;
    (void)threadAttributes;
    (void)inheritHandles;
    (void)flags;
    (void)environment;
    (void)currentDirectory;
    (void)startup;
    Lock lk(g_lock);
    Self(lk);
    if (hostctl::Recording())
        hostctl::Record(std::string("CreateProcessA ") + (application ? application : "(null)") + " " +
                        (commandLine ? commandLine : "(null)"));
    if (!application) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    std::string path = application;
    // A drive letter or a leading double backslash makes a path absolute. Anything else is put
    // behind g_currentDir, so "tool.exe" becomes "C:\Work\tool.exe".
    bool absolute = path.size() >= 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
    if (!absolute) path = g_currentDir + path;
    const ProgramEntry* found = nullptr;
    // At most one entry matches, since RegisterProgram replaces the entry of a path it already
    // has.
    for (auto& e : g_programs)
        if (SameText(e.path, path)) found = &e;
    if (!found) {
        t_lastError = ERROR_FILE_NOT_FOUND;
        return FALSE;
    }
    auto proc = std::make_unique<Process>();
    proc->pid = NextId();
    proc->exePath = path;
    Process* p = proc.get();
    g_processes[p->pid] = std::move(proc);
    g_processesStarted++;
    // The process id makes the instance differ between running programs: id 0x104 gives 0x400104.
    ThreadRec* t = StartThread(lk, p, RunProgram, new ProgramStart{found->main, (HINSTANCE)(uintptr_t)(0x400000 + p->pid)});
    if (info) {
        // Both handles belong to the creating process, which has to close each. Without info none
        // is made.
        info->hProcess = NewKernelHandle(lk, nullptr, p, PROCESS_ALL_ACCESS);
        info->hThread = NewKernelHandle(lk, t, nullptr, 0x1FFFFF);
        info->dwProcessId = p->pid;
        info->dwThreadId = t->tid;
    }
    return TRUE;
}

HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId)
{
    (void)inherit;
    Lock lk(g_lock);
    Self(lk);
    if (hostctl::Recording()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "OpenProcess 0x%X", (unsigned)access);
        hostctl::Record(buf);
    }
    if (g_failOpenProcess) {
        t_lastError = ERROR_ACCESS_DENIED;
        return NULL;
    }
    // A terminated process is still found, because its record stays until the reset. The access
    // asked for is only stored here and checked when the handle is used.
    auto it = g_processes.find(processId);
    if (it == g_processes.end()) {
        t_lastError = ERROR_INVALID_PARAMETER;
        return NULL;
    }
    return NewKernelHandle(lk, nullptr, it->second.get(), access);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    Lock lk(g_lock);
    Self(lk);
    if (hostctl::Recording()) hostctl::Record("TerminateProcess");
    auto it = g_handles.find((uintptr_t)process);
    if (it == g_handles.end() || !it->second.process) {
        t_lastError = ERROR_INVALID_HANDLE;
        return FALSE;
    }
    // The right is checked on the handle, not the caller. The fault switch gives the same error as
    // a missing right.
    if (!(it->second.access & PROCESS_TERMINATE) || g_failTerminate) {
        t_lastError = ERROR_ACCESS_DENIED;
        return FALSE;
    }
    TerminateProcessLocked(lk, it->second.process, exitCode);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD code)
{
    Lock lk(g_lock);
    auto it = g_handles.find((uintptr_t)process);
    if (it == g_handles.end() || !it->second.process) return FALSE;
    *code = it->second.process->exitCode;
    return TRUE;
}

void ExitProcess(UINT exitCode)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    // Comes first, so that every thread of the process gets this code before the caller leaves.
    // The call doesn't return.
    TerminateProcessLocked(lk, self->proc, exitCode);
    ExitCurrentThread(lk, self, exitCode);
}

/* ---- test controls ---- */

namespace hostctl {

void FailCreateThread(bool on)
{
    Lock lk(g_lock);
    g_failCreateThread = on;
}

void FailOpenProcess(bool on)
{
    Lock lk(g_lock);
    g_failOpenProcess = on;
}

void FailTerminateProcess(bool on)
{
    Lock lk(g_lock);
    g_failTerminate = on;
}

void RegisterProgram(const char* exePath, ProgramMain main)
{
    Lock lk(g_lock);
    for (auto& e : g_programs) {
        if (SameText(e.path, exePath)) {
            // Processes already started keep the entry they were given, as CreateProcessA copies
            // it.
            e.main = main;
            return;
        }
    }
    g_programs.push_back(ProgramEntry{exePath, main});
}

void SetCurrentDirectory(const char* path)
{
    Lock lk(g_lock);
    // The path must end in a backslash, since CreateProcessA joins it directly to a bare name.
    g_currentDir = path;
}

std::vector<DWORD> LiveProcesses()
{
    Lock lk(g_lock);
    std::vector<DWORD> out;
    // The map is ordered by id, so the list comes in ascending ids.
    for (auto& kv : g_processes)
        if (!kv.second->isTool && !kv.second->terminated) out.push_back(kv.first);
    return out;
}

void KillProcess(DWORD pid)
{
    Lock lk(g_lock);
    auto it = g_processes.find(pid);
    // Bypasses handle rights and the FailTerminateProcess switch. An unknown or already terminated
    // id changes nothing.
    if (it != g_processes.end()) TerminateProcessLocked(lk, it->second.get(), 1);
}

int ProcessesStarted()
{
    Lock lk(g_lock);
    return g_processesStarted;
}

} // namespace hostctl

namespace host {
/* Registered programs stay: they stand for what is installed. */
void ResetProcesses()
{
    g_processesStarted = 0;
    g_currentDir = "C:\\Work\\";
}
} // namespace host
