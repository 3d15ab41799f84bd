/* Threads as the worker and the dialog share them: a critical section owned
   by one thread at a time, taken again by its owner, and a thread's end by
   ExitThread, which gives its exit code and runs nothing of what its stack
   holds. */
#include "tests/layer/layer.h"

namespace {

CRITICAL_SECTION g_section;
std::atomic<bool> g_entered{false}, g_ownerLeft{false}, g_leftBeforeEntry{false};

DWORD WINAPI Enters(LPVOID)
{
    EnterCriticalSection(&g_section);
    g_leftBeforeEntry = g_ownerLeft.load();
    g_entered = true;
    LeaveCriticalSection(&g_section);
    return 0;
}

} // namespace

/* Entered twice by its owner, it is free for another thread only once the
   owner has left it twice; the other waits meanwhile. */
ROW(Threads, CriticalSectionHasOneOwnerWhoMayEnterAgain, BOTH)
{
    InitializeCriticalSection(&g_section);
    EnterCriticalSection(&g_section);
    EnterCriticalSection(&g_section);
    HANDLE other = CreateThread(NULL, 0, Enters, NULL, 0, NULL);
    Sleep(100);
    Check("another thread, while the owner holds it twice", false, g_entered.load());
    LeaveCriticalSection(&g_section);
    Sleep(100);
    Check("and once the owner has left it once", false, g_entered.load());
    g_ownerLeft = true;
    LeaveCriticalSection(&g_section);
    Check("the other thread ends", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(other, 30000));
    Check("it entered once the owner had left it twice", true, g_entered && g_leftBeforeEntry);
    CloseHandle(other);
    EnterCriticalSection(&g_section);
    LeaveCriticalSection(&g_section);
    DeleteCriticalSection(&g_section);
}

namespace {

/* Sets its flag when it is destroyed. */
struct Marks {
    std::atomic<bool>* destroyed;
    ~Marks() { *destroyed = true; }
};
std::atomic<bool> g_destroyed{false};

DWORD WINAPI EndsByExitThread(LPVOID)
{
    Marks held{&g_destroyed};
    ExitThread(7);
    return 1;
}
DWORD WINAPI Returns(LPVOID)
{
    return 5;
}

DWORD CodeOnceEnded(HANDLE thread, const std::string& what)
{
    Check(what + ": ends", (DWORD)WAIT_OBJECT_0, WaitForSingleObject(thread, 30000));
    DWORD code = 0;
    Check(what + ": GetExitCodeThread", TRUE, GetExitCodeThread(thread, &code));
    return code;
}

} // namespace

ROW(Threads, ExitThreadGivesItsCodeAndRunsNoDestructor, BOTH)
{
    HANDLE exits = CreateThread(NULL, 0, EndsByExitThread, NULL, 0, NULL);
    HANDLE returns = CreateThread(NULL, 0, Returns, NULL, 0, NULL);
    Check("the code given to ExitThread", (DWORD)7, CodeOnceEnded(exits, "a thread that calls ExitThread"));
    Check("what was on its stack is never destroyed", false, g_destroyed.load());
    Check("a returning thread's: what it returned", (DWORD)5, CodeOnceEnded(returns, "a thread that returns"));
    CloseHandle(exits);
    CloseHandle(returns);
}
