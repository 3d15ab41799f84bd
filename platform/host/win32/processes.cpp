/* Simulated processes: a set of threads with its own id. Terminating one
   destroys its windows at once and ends each of its threads at that thread's
   next blocking call, as far as the host can end a thread. A program is
   started by path, from those registered as installed. */
#include <cctype>

#include "host/internal.h"

namespace host {

// Keeps the process records and carries each process from start to end. CreateProcessA adds a
// record and starts a thread on RunProgram, which calls the registered main. A main that returns,
// ExitProcess and TerminateProcess all meet in EndProcess, which marks the record terminated but
// leaves it in the map, so handles can still read its exit code. The process's other threads then
// leave through CheckTerminated. All this state is used under g_lock; the functions that take a
// Lock expect the caller to hold it.
std::map<DWORD, std::unique_ptr<Process>> g_processes;
std::vector<ProgramEntry> g_programs;
int g_processesStarted = 0;

namespace {
/* Where a bare executable name is looked for. */
const char kCurrentDirectory[] = "C:\\Work\\";
} // namespace

// Made on first request. The map holds the record by unique_ptr, so the returned pointer stays
// good while other processes are added, until ResetProcesses.
Process* TestProcess(Lock& lk)
{
    RequireWorldLock(lk);
    auto it = g_processes.find(TEST_PROCESS_ID);
    if (it != g_processes.end()) return it->second.get();
    auto p = std::make_unique<Process>();
    p->pid = TEST_PROCESS_ID;
    Process* raw = p.get();
    g_processes[TEST_PROCESS_ID] = std::move(p);
    return raw;
}

// The test's own process is exempt from the terminated check: its threads run on after EndProcess
// unless killed singly.
void CheckTerminated(Lock& lk, ThreadRec* self)
{
    if (self->killed || (self->proc->terminated && self->proc->pid != TEST_PROCESS_ID))
        ExitCurrentThread(lk, self, self->proc->exitCode);
}

// The first end wins: after TerminateProcess with 1, a main that returns 0 leaves the process's
// exit code at 1.
void EndProcess(Lock& lk, Process* p, DWORD code)
{
    if (p->terminated) return;
    p->terminated = true;
    p->exitCode = code;
    for (ThreadRec* t : p->threads) {
        // A thread that has already ended, or that set its code in RunProgram, keeps that code.
        if (t->exitCode == STILL_ACTIVE) t->exitCode = code;
        CompleteSends(lk, t);
        // This thread will give no more replies, so the sends it was handling count as done and
        // their senders are woken rather than left waiting.
        for (auto& r : t->handling) {
            r->done = true;
            if (r->sender) Wake(lk, r->sender);
        }
        t->handling.clear();
        DestroyWindowsOf(lk, t);
        Wake(lk, t);
    }
    CloseProcessHandles(lk, p->pid);
    ForgetClassesOf(lk, p->pid);
    WakeKernelWaiters(lk);
}

/* Registered programs stay: they stand for what is installed. */
void ResetProcesses(Lock& lk)
{
    RequireWorldLock(lk);
    // Frees the Process objects, so no thread record or handle may use its process pointer after
    // this.
    g_processes.clear();
    g_processesStarted = 0;
}

} // namespace host

using namespace host;

namespace {
// Allocated by CreateProcessA and freed by RunProgram. The arguments are a copy, as the caller's
// command line may be gone when the thread runs.
struct ProgramStart {
    ProgramMainFn main;
    HINSTANCE instance;
    std::string arguments;
};
void RunProgram(void* p)
{
    // Copied and freed before main runs, because a main that calls ExitProcess may never come back
    // here.
    ProgramStart s = *(ProgramStart*)p;
    delete (ProgramStart*)p;
    // Called without g_lock, which the program's own platform calls take. With no arguments, the
    // pointer is to an empty, terminated string.
    int code = s.main(s.instance, NULL, &s.arguments[0], SW_SHOWNORMAL);
    /* Returning from WinMain ends the whole process, as the C runtime does. */
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    self->exitCode = (DWORD)code;
    EndProcess(lk, self->proc, (DWORD)code);
}
/* What WinMain gets of a command line: all after the program's name (in
   quotes or up to the first blank) and the blanks after it. */
std::string Arguments(const char* commandLine)
{
    std::string c = commandLine ? commandLine : "";
    size_t i = 0;
    // For "a b.exe" /x the closing quote is at 8, so i becomes 9, the blank moves it to 10 and /x
    // is left. Without a closing quote nothing is left.
    if (!c.empty() && c[0] == '"') {
        i = c.find('"', 1);
        i = i == std::string::npos ? c.size() : i + 1;
    } else {
        while (i < c.size() && c[i] != ' ' && c[i] != '\t') i++;
    }
    while (i < c.size() && (c[i] == ' ' || c[i] == '\t')) i++;
    return c.substr(i);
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
    RecordCall("CreateProcessA %s %s", application ? application : "(null)", commandLine ? commandLine : "(null)");
    if (!application) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path = application;
    bool absolute = path.size() >= 2 && (path[1] == ':' || (path[0] == '\\' && path[1] == '\\'));
    if (!absolute) path = kCurrentDirectory + path;
    const ProgramEntry* found = nullptr;
    for (auto& e : g_programs)
        if (SameTextIgnoringCase(e.path, path)) found = &e;
    if (!found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    auto proc = std::make_unique<Process>();
    proc->pid = NextId(lk);
    proc->created = true;
    proc->image = found->path;
    proc->instance = (HINSTANCE)(uintptr_t)(0x400000 + proc->pid);
    Process* p = proc.get();
    g_processes[p->pid] = std::move(proc);
    g_processesStarted++;
    ThreadRec* t = StartThread(lk, p, RunProgram, new ProgramStart{found->main, p->instance, Arguments(commandLine)});
    if (info) {
        info->hProcess = NewKernelHandle(lk, nullptr, p, PROCESS_ALL_ACCESS);
        info->hThread = NewKernelHandle(lk, t, nullptr, 0x1FFFFF);
        info->dwProcessId = p->pid;
        info->dwThreadId = t->tid;
    }
    return TRUE;
}

// A terminated process can still be opened, as its record remains.
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId)
{
    (void)inherit;
    Lock lk(g_lock);
    Self(lk);
    RecordCall("OpenProcess 0x%X", (unsigned)access);
    if (g_faults.openProcess) {
        SetLastError(ERROR_ACCESS_DENIED);
        return NULL;
    }
    auto it = g_processes.find(processId);
    if (it == g_processes.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    return NewKernelHandle(lk, nullptr, it->second.get(), access);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    Lock lk(g_lock);
    Self(lk);
    RecordCall("TerminateProcess");
    KernelHandle* h = FindKernelHandle(lk, process);
    // A handle to a thread, such as hThread from CreateProcessA, has no process and is refused
    // here.
    if (!h || !h->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!(h->access & PROCESS_TERMINATE) || g_faults.terminateProcess) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Also succeeds for a process that has already ended, whose exit code then stays as it was.
    EndProcess(lk, h->process, exitCode);
    return TRUE;
}

/* The executable's path in the form the kernel names it: the volume's
   device for the drive, "\\Device\\HarddiskVolume1\\" for C:, and the rest of
   the path. The handle needs one of the two query rights; the buffer room
   for the terminator too. A process of no executable of its own (the
   program under test, the test's) has none to give. */
DWORD GetProcessImageFileNameW(HANDLE process, LPWSTR name, DWORD size)
{
    Lock lk(g_lock);
    Self(lk);
    RecordCall("GetProcessImageFileNameW");
    KernelHandle* h = FindKernelHandle(lk, process);
    if (!h || !h->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!(h->access & (PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION)) || h->process->image.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    const std::string& image = h->process->image;
    std::string device = image;
    if (image.size() >= 2 && image[1] == ':')
        device = "\\Device\\HarddiskVolume" + std::to_string(toupper((unsigned char)image[0]) - 'B') + image.substr(2);
    std::u16string wide = AnsiToUtf16(device);
    if (wide.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < wide.size(); ++i) name[i] = (WCHAR)wide[i];
    name[wide.size()] = 0;
    return (DWORD)wide.size();
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD code)
{
    Lock lk(g_lock);
    KernelHandle* h = FindKernelHandle(lk, process);
    if (!h || !h->process) return FALSE;
    *code = h->process->exitCode;
    return TRUE;
}

void ExitProcess(UINT exitCode)
{
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    EndProcess(lk, self->proc, exitCode);
    // EndProcess only marks and wakes threads, so the calling thread has to be ended separately.
    ExitCurrentThread(lk, self, exitCode);
}

DWORD GetCurrentProcessId(void)
{
    Lock lk(g_lock);
    return Self(lk)->proc->pid;
}
