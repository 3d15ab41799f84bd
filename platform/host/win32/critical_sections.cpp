/* Critical sections: a recursive mutex each, and an abort on the use of one
   that is deleted or was never initialised, where Windows would corrupt
   memory quietly. */
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "host/win32.h"

namespace {
const DWORD kLive = 0xC51C51C5;
const DWORD kDeleted = 0xDEADC5C5;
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
