/* Critical sections: a recursive mutex each, and an abort on the use of one
   that is deleted or was never initialised, where Windows would corrupt
   memory quietly. A thread that has to wait for one blocks in the layer, so
   the exact clock sees it blocked: time moves on while the owner sleeps or
   waits with the section held, as it does on Windows. */
#include <cstdio>
#include <cstdlib>

#include "host/internal.h"

namespace {
const DWORD kLive = 0xC51C51C5;
const DWORD kDeleted = 0xDEADC5C5;

struct Section {
    std::recursive_mutex mutex;
    std::atomic<int> waiting{0}; /* threads blocked in EnterCriticalSection */
};

/* Counts a waiting thread for its wait's length, also when its process
   ends it inside. */
struct Waiter {
    explicit Waiter(Section* s) : s_(s) { s_->waiting++; }
    ~Waiter() { s_->waiting--; }
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;

private:
    Section* s_;
};

Section* CheckLive(LPCRITICAL_SECTION cs, const char* call)
{
    if (cs->magic != kLive || !cs->impl) {
        std::fprintf(stderr, "host layer: %s on a critical section that is %s\n", call,
                     cs->magic == kDeleted ? "deleted" : "not initialised");
        std::abort();
    }
    return (Section*)cs->impl;
}
} // namespace

using namespace host;

void InitializeCriticalSection(LPCRITICAL_SECTION cs)
{
    cs->impl = new Section;
    cs->magic = kLive;
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    delete CheckLive(cs, "DeleteCriticalSection");
    cs->impl = nullptr;
    cs->magic = kDeleted;
}

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    Section* s = CheckLive(cs, "EnterCriticalSection");
    if (s->mutex.try_lock()) return;
    /* Tried again with the world lock held, which the leaving owner takes to
       wake the waiters: the wake-up can't come between the try and the wait. */
    Lock lk(g_lock);
    ThreadRec* self = Self(lk);
    Waiter counted(s);
    while (!s->mutex.try_lock()) {
        BlockUntil(lk, self, g_kernelCv, kForeverMs, "EnterCriticalSection");
        CheckTerminated(lk, self);
    }
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    Section* s = CheckLive(cs, "LeaveCriticalSection");
    s->mutex.unlock();
    if (s->waiting.load() == 0) return;
    Lock lk(g_lock);
    WakeKernelWaiters(lk);
}
