/* WaitForSingleObject on the objects the programs wait for: a thread, a
   process (by the handle CreateProcessA gives and by OpenProcess, whose
   access decides), and a named mutex, one object for every process, owned
   by one thread at a time and left abandoned by an owner that ends. */
#include "tests/layer/layer.h"

namespace {

/* GetTickCount's step on Windows: a bound can seem that much short. */
const DWORD TICK_MS = 16;

// Polls the std::atomic<bool> that p points to every 10 ms, so that flag must live until the
// thread has ended; the row that owns it waits for the thread before returning.
DWORD WINAPI LivesUntilReleased(LPVOID p)
{
    while (!((std::atomic<bool>*)p)->load()) Sleep(10);
    return 0;
}

/* A child process, and the window it shows once it has done what it was
   started for. */
struct Child {
    PROCESS_INFORMATION info;
    // Tells whether info holds handles to close; End does nothing while it is false, so a failed
    // start needs no case of its own.
    bool started = false;
};
bool Start(const char* name, Child* c)
{
    c->started = StartChild(name, &c->info);
    return Require(c->started, std::string("the child ") + name + " started");
}
// Ends the child whether or not it still runs. For one that has ended by itself TerminateProcess
// changes nothing, its result is ignored, and the wait returns at once.
void End(Child* c)
{
    if (!c->started) return;
    TerminateProcess(c->info.hProcess, 1);
    // TerminateProcess only begins the end; waiting here keeps the child's window and mutex from
    // reaching into what the row does next.
    WaitForSingleObject(c->info.hProcess, 30000);
    CloseHandle(c->info.hThread);
    CloseHandle(c->info.hProcess);
    // A second End on the same child then closes no handle twice.
    c->started = false;
}
/* Its exit code once it has ended by itself; STILL_ACTIVE while it runs on. */
DWORD ExitCodeOnceEnded(const Child& c, const std::string& what)
{
    Check(what, (DWORD)WAIT_OBJECT_0, WaitForSingleObject(c.info.hProcess, 30000));
    // Stays STILL_ACTIVE if GetExitCodeProcess fails, so a failure can't pass for an exit code of
    // 0.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(c.info.hProcess, &code);
    return code;
}
// Looks for a top-level window of any class by its exact title. The children make theirs after
// their other work, so finding it also tells that this work is done.
bool Shows(const char* title)
{
    return Require(WaitFor([title] { return FindWindowA(NULL, title) != NULL; }, 20000),
                   std::string("the child shows \"") + title + "\"");
}

} // namespace

ROW(Waits, ThreadIsSignalledOnceItHasEnded, BOTH)
{
    std::atomic<bool> release{false};
    HANDLE t = CreateThread(NULL, 0, LivesUntilReleased, &release, 0, NULL);
    Check("while it runs, at once", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(t, 0));
    DWORD t0 = GetTickCount();
    Check("while it runs, within 100 ms", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(t, 100));
    // The unsigned difference holds even if the tick count wraps between the two readings.
    DWORD took = GetTickCount() - t0;
    // With a tick of 16, a measured 84 ms passes (84 + 16 = 100) and 83 doesn't.
    Require(took + TICK_MS >= 100, "the wait took its bound (" + std::to_string(took) + " ms)");
    release = true;
    Check("once it ends", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(t, 30000));
    // A wait doesn't use up a thread's signal, as it would take a mutex; every later wait succeeds
    // too.
    Check("and after", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(t, 0));
    CloseHandle(t);
    SetLastError(0);
    // Nothing is opened between CloseHandle and this wait, since a new handle could be given the
    // same value.
    Check("on the handle once closed", (DWORD)WAIT_FAILED, WaitForSingleObject(t, 0));
    Check("its error", (DWORD)ERROR_INVALID_HANDLE, GetLastError());
}

CHILD(ReturnsFive)
{
    return 5;
}
CHILD(SleepsUntilEnded)
{
    MakeWindow("LayerRows.Sleeps", nullptr, "LayerRows: a child that sleeps");
    Sleep(INFINITE);
    return 0;
}

ROW(Waits, ProcessIsSignalledOnceItHasEnded, BOTH)
{
    Child five;
    if (!Start("ReturnsFive", &five)) return;
    Check("its exit code: what its entry returned", (DWORD)5, ExitCodeOnceEnded(five, "a child that returns"));
    Check("its first thread", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(five.info.hThread, 30000));
    End(&five);

    Child sleeps;
    // End copes with both failures: a child that never started, and one that started but showed no
    // window.
    if (!Start("SleepsUntilEnded", &sleeps) || !Shows("LayerRows: a child that sleeps")) return End(&sleeps);
    HANDLE process = sleeps.info.hProcess;
    DWORD pid = sleeps.info.dwProcessId;
    Check("while it runs", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(process, 0));
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    Check("its exit code meanwhile", (DWORD)STILL_ACTIVE, code);
    // Each handle is opened with a single right, so that the checks below show what that right
    // alone allows.
    HANDLE synchronize = OpenProcess(SYNCHRONIZE, FALSE, pid);
    HANDLE terminate = OpenProcess(PROCESS_TERMINATE, FALSE, pid);
    Check("opened for SYNCHRONIZE, while it runs", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(synchronize, 0));
    SetLastError(0);
    Check("opened for PROCESS_TERMINATE alone, a wait", (DWORD)WAIT_FAILED, WaitForSingleObject(terminate, 0));
    Check("its error", (DWORD)ERROR_ACCESS_DENIED, GetLastError());
    // The code 3 differs from the 1 that End gives, so the exit code read below can only come from
    // this call.
    Check("TerminateProcess by that handle", TRUE, TerminateProcess(terminate, 3));
    Check("once ended", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(process, 30000));
    Check("opened for SYNCHRONIZE, once ended", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(synchronize, 0));
    GetExitCodeProcess(process, &code);
    Check("its exit code: TerminateProcess's", (DWORD)3, code);
    CloseHandle(synchronize);
    CloseHandle(terminate);
    End(&sleeps);

    SetLastError(0);
    Check("OpenProcess of no process", (HANDLE)NULL, OpenProcess(SYNCHRONIZE, FALSE, 0x7FFFFFF0));
    Check("its error", (DWORD)ERROR_INVALID_PARAMETER, GetLastError());
}

namespace {

const char MUTEX[] = "LayerRows.Mutex";

// The handshake between a row and its Hold thread: the thread sets holding once it owns the mutex,
// and the row sets release to let it go on. The row keeps the Holder on its stack, so it waits for
// the thread's end.
struct Holder {
    std::atomic<bool> holding{false};
    std::atomic<bool> release{false};
    // Not atomic, so it is set before the thread is created and left alone after.
    bool endWithoutRelease = false;
};
/* Takes the mutex by its name through a handle of its own, holds it until
   told, then gives it back or ends with it. */
DWORD WINAPI Hold(LPVOID arg)
{
    Holder* h = (Holder*)arg;
    HANDLE m = CreateMutexA(NULL, FALSE, MUTEX);
    if (WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) return 1;
    h->holding = true;
    while (!h->release) Sleep(5);
    // A mutex belongs to the thread, not to the handle: closing the handle below doesn't give it
    // back, so skipping this leaves it owned until the thread ends, and then abandoned.
    if (!h->endWithoutRelease) ReleaseMutex(m);
    CloseHandle(m);
    return 0;
}

} // namespace

ROW(Waits, NamedMutexHasOneOwnerAtATimeAndIsAbandonedByOneThatEnds, BOTH)
{
    // An error other than 0 is set first, to show that creating a new name clears it. This needs
    // every earlier handle to the name to be closed.
    SetLastError(ERROR_INVALID_PARAMETER);
    HANDLE mine = CreateMutexA(NULL, FALSE, MUTEX);
    if (!Require(mine != NULL, "a mutex")) return;
    Check("a new name: the last error", (DWORD)0, GetLastError());

    Holder holder;
    HANDLE t = CreateThread(NULL, 0, Hold, &holder, 0, NULL);
    if (!Require(WaitFor([&] { return holder.holding.load(); }, 10000), "another thread takes it")) return;
    Check("while another thread owns it", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(mine, 100));
    SetLastError(0);
    Check("ReleaseMutex by a thread that doesn't own it", FALSE, ReleaseMutex(mine));
    Check("its error", (DWORD)ERROR_NOT_OWNER, GetLastError());
    holder.release = true;
    Check("once given back", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(mine, 30000));
    // Each successful wait by the owner counts: the one above makes 1, this one 2. Two releases
    // bring it to 0, and the third fails because the thread no longer owns it.
    Check("its owner takes it again", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(mine, 0));
    Check("released once", TRUE, ReleaseMutex(mine));
    Check("released twice", TRUE, ReleaseMutex(mine));
    Check("released a third time", FALSE, ReleaseMutex(mine));
    WaitForSingleObject(t, 30000);
    CloseHandle(t);

    Holder ends;
    ends.endWithoutRelease = true;
    t = CreateThread(NULL, 0, Hold, &ends, 0, NULL);
    if (!Require(WaitFor([&] { return ends.holding.load(); }, 10000), "a thread that will end with it")) return;
    ends.release = true;
    WaitForSingleObject(t, 30000);
    CloseHandle(t);
    // WAIT_ABANDONED still hands over the mutex, so the release below succeeds.
    Check("its owner ended holding it", (DWORD)WAIT_ABANDONED, WaitForSingleObject(mine, 30000));
    Check("and it is ours now", TRUE, ReleaseMutex(mine));

    HANDLE again = CreateMutexA(NULL, TRUE, MUTEX);
    Check("the name again while a handle is open: the last error", (DWORD)ERROR_ALREADY_EXISTS, GetLastError());
    Check("the same object, its initial owner ignored", FALSE, ReleaseMutex(again));
    CloseHandle(again);
    CloseHandle(mine);
}

CHILD(HoldsTheMutexUntilEnded)
{
    HANDLE m = CreateMutexA(NULL, FALSE, MUTEX);
    // Read straight after CreateMutexA, before another call can change the last error. The
    // window's title carries the answer to the row, which looks only for the shared one.
    bool shared = GetLastError() == ERROR_ALREADY_EXISTS;
    if (WaitForSingleObject(m, INFINITE) != WAIT_OBJECT_0) return 1;
    MakeWindow("LayerRows.Holds", nullptr, shared ? "LayerRows: holds the mutex" : "LayerRows: holds another mutex");
    Sleep(INFINITE);
    return 0;
}
CHILD(ReturnsHoldingTheMutex)
{
    // Neither released nor closed: the process returns as the owner, and its exit code of 0 tells
    // that it had taken the mutex.
    HANDLE m = CreateMutexA(NULL, FALSE, MUTEX);
    return WaitForSingleObject(m, INFINITE) == WAIT_OBJECT_0 ? 0 : 1;
}

/* A name is one mutex for every process; one that ends, returning or
   ended, leaves it abandoned. */
ROW(Waits, NamedMutexIsOneObjectForEveryProcess, BOTH)
{
    // Created before the child starts, so that the child finds the name in use, and kept open so
    // that the object outlives its owner.
    HANDLE mine = CreateMutexA(NULL, FALSE, MUTEX);
    Child holds;
    if (!Start("HoldsTheMutexUntilEnded", &holds) || !Shows("LayerRows: holds the mutex")) return End(&holds);
    Check("while the other process owns it", (DWORD)WAIT_TIMEOUT, WaitForSingleObject(mine, 100));
    TerminateProcess(holds.info.hProcess, 1);
    Check("the process ended", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(holds.info.hProcess, 30000));
    Check("its owner's process was ended holding it", (DWORD)WAIT_ABANDONED, WaitForSingleObject(mine, 30000));
    // Without this the next child would wait without end, as this thread would still own the
    // mutex.
    Check("given back", TRUE, ReleaseMutex(mine));
    End(&holds);

    Child returns;
    if (!Start("ReturnsHoldingTheMutex", &returns)) return;
    Check("it had taken it", (DWORD)0, ExitCodeOnceEnded(returns, "the process returned"));
    Check("its owner's process returned holding it", (DWORD)WAIT_ABANDONED, WaitForSingleObject(mine, 30000));
    ReleaseMutex(mine);
    End(&returns);
    CloseHandle(mine);
}

DIFFERS(ProcessesStartInNoTime, PLATFORM_HOST,
        "CreateProcessA on the layer starts the program's entry on a thread of the test process and takes no "
        "simulated time, so a hundred launches are made before any other thread runs again; on Windows every start "
        "takes time of its own, the new process's loading, and a Stop can come between two of them.");

DIFFERS(OneProgramPerHostProcess, PLATFORM_HOST,
        "A program under test runs in the host process of its test, whose file-scope state it keeps for the "
        "process's life: two copies of one program can't run side by side, and a second start in one host process "
        "aborts at once; on Windows each copy is a process of its own. No row can show it but by aborting.");

/* Ten children started one after the other: on Windows the starts alone
   take time, at least a tick of the timer. */
ROW(Waits, StartingProcessesTakesTime, BOTH)
{
    std::vector<Child> children(10);
    DWORD from = GetTickCount();
    // Only the starts are timed; the children are waited for after the second reading. A failed
    // start stops the loop and leaves the remaining entries with started false.
    for (Child& c : children)
        if (!Start("ReturnsFive", &c)) break;
    DWORD took = GetTickCount() - from;
    Note("ten starts: " + std::to_string(took) + " ms");
    TODO(ProcessesStartInNoTime) Require(took >= 16, "ten process starts take a tick of the timer or more");
    for (Child& c : children) {
        // The wait needs a real handle, so started is checked here; End checks it for itself.
        if (c.started) ExitCodeOnceEnded(c, "the child ends");
        End(&c);
    }
}
