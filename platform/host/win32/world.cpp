/* The world lock of the lock rule in internal.h, its check, and the wake-up
   of every wait on a kernel object. */
#include <cstdio>
#include <cstdlib>

#include "host/internal.h"

namespace host {

std::mutex g_lock;
std::condition_variable g_kernelCv;

void RequireHeld(Lock& lk, std::mutex& lock)
{
    if (lk.owns_lock() && lk.mutex() == &lock) return;
    std::fprintf(stderr, "host layer: a function that needs its lock was called without it\n");
    std::abort();
}

void RequireWorldLock(Lock& lk)
{
    RequireHeld(lk, g_lock);
}

} // namespace host
