/* The fast-forward worker. The dialog thread starts and stops it; the worker
   launches and gathers the pets, then paints every live pet once per update
   interval until it is stopped, the pets are gone, or the restart period has
   passed. */
#include "pet/worker.h"

#include <atomic>

#include "dialog/dialog.h"
#include "pet/pet.h"
#include "res/resource.h"
#include "settings/run_params.h"

/* 1 while the worker is to go on. Written by the dialog thread, polled by the
   worker; a single byte needs no lock, and the atomic keeps the compiler from
   caching it. */
static std::atomic<unsigned char> RunFlag(0);
/* Touched by the dialog thread only. Held from Start until a Stop that saw
   the thread end. */
static HANDLE WorkerHandle = NULL;
/* Filled by CreateThread; nothing reads it. */
static DWORD WorkerThreadId;
/* Each Start's run has a number of its own, handed to its worker, so that a
   notice from an ended worker names the run it belongs to. */
static DWORD RunNumber;

/* Who of the two hands the ended worker back, when a Stop's wait ran out: the
   dialog thread marks that it gave up, the worker that it has ended, each by
   one exchange. Whichever comes second sees the other's mark and posts
   WM_FASTFORWARD_ENDED, so the controls catch up without a second press and
   neither thread waits for the other. */
enum { RUN_HELD, STOP_GAVE_UP, WORKER_ENDED };
static std::atomic<int> HandBack(RUN_HELD);

/* How long one paint may take a pet before the tick goes on without its
   answer. A healthy pet answers at once, so its own handling still paces the
   ticks; a pet that stopped answering can hold a tick for this long at most,
   and once Windows takes it for hung (5 s without looking at its queue) not
   at all. Without a bound such a pet would hold the worker for good, and Stop
   could never release it. */
#define PET_PAINT_TIMEOUT_MS 1000

/* How long the worker waits for the dialog thread's answer about the restart
   box. The answer comes at once while the dialog thread is in its loop; when
   it is busy, or has just begun to wait in a Stop, the pass goes on as if the
   box were clear, and the box is asked again after the next pass. */
#define RESTART_ASK_MS 200
/* Past the restart period, with the box clear, it is asked at most this
   often: each question is a round trip through the dialog thread, which at a
   short interval would slow every pass. A box ticked later restarts within
   this time or a pass, whichever is longer. */
#define RESTART_ASK_EVERY_MS 1000

/* The launch phase: how often it looks for pet windows while none is there,
   and how often it gathers them afresh while fewer than wanted are. */
#define LAUNCH_POLL_MS 250
#define RECOLLECT_PERIOD_MS 3000
/* The launch phase's re-collections, counted from 0: those numbered up to
   this are each followed by a tick; the next (the twelfth) ends the phase
   with the windows it has just gathered. */
#define RECOLLECT_LIMIT 10
/* How long Stop waits for the worker before it leaves it running. */
#define STOP_WAIT_MS 5000

static DWORD WINAPI FastForwardThread(LPVOID unused);

void StartFastForward(void)
{
    if (WorkerHandle != NULL) return;
    RunFlag = 1;
    RunNumber++;
    HandBack = RUN_HELD;
    WorkerHandle = CreateThread(NULL, 0, FastForwardThread, (LPVOID)(ULONG_PTR)RunNumber, 0, &WorkerThreadId);
}

static void PostEnded(DWORD run)
{
    PostMessageA(GetMainDialog(), WM_FASTFORWARD_ENDED, (WPARAM)run, 0);
}

void StopFastForward(void)
{
    if (WorkerHandle == NULL) return;
    RunFlag = 0;
    if (WaitForSingleObject(WorkerHandle, STOP_WAIT_MS) == WAIT_TIMEOUT) {
        /* The worker ended just after the wait ran out: it saw no mark and
           posted nothing, so the notice is ours to post. */
        if (HandBack.exchange(STOP_GAVE_UP) == WORKER_ENDED) PostEnded(RunNumber);
        return;
    }
    CloseHandle(WorkerHandle);
    WorkerHandle = NULL;
}

bool IsFastForwardRunning(void)
{
    return WorkerHandle != NULL;
}

bool IsHeldRun(WPARAM run)
{
    return WorkerHandle != NULL && run == (WPARAM)RunNumber;
}

static bool StillRunning(void)
{
    return RunFlag == 1;
}

static void PostToDialog(int command)
{
    PostMessageA(GetMainDialog(), WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

static void PaintPet(HWND pet)
{
    DWORD_PTR answer;
    SendMessageTimeoutA(pet, WM_PAINT, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, PET_PAINT_TIMEOUT_MS, &answer);
}

void FastForwardTick(PetWindowList* list)
{
    Sleep((DWORD)GetUpdateInterval());
    /* Dead entries go in place, so a tick allocates nothing. */
    size_t i = 0;
    while (i < list->size()) {
        HWND pet = (*list)[i];
        if (!IsWindow(pet)) {
            list->erase(list->begin() + (long)i);
            continue;
        }
        PaintPet(pet);
        i++;
    }
}

/* False when the run can have no pet: none was running and none could be
   started. A launch stops early once the run is stopped. */
static bool LaunchAndCollect(PetWindowList* list)
{
    if (IsPetRunning()) {
        CollectPetWindows(list);
        return true;
    }
    int target = GetLaunchCount();
    int started = LaunchPetsWhile(target, StillRunning);
    if (started == 0 && RunFlag == 1 && !IsPetRunning()) return false;
    CollectPetWindows(list);
    clock_t mark = clock();
    int recollections = 0;
    while (RunFlag == 1) {
        /* The re-collections count also while no pet window exists, so a run
           whose pets never show a window, or all go, ends with the phase's
           last one, its list empty. */
        bool present = IsPetRunning();
        if (present && (int)list->size() >= target) return true;
        if (clock() - mark > RECOLLECT_PERIOD_MS) {
            list->clear(); /* keeps its storage */
            CollectPetWindows(list);
            mark = clock();
            if (recollections > RECOLLECT_LIMIT) return true;
            recollections++;
        }
        if (!present) {
            Sleep(LAUNCH_POLL_MS);
            continue;
        }
        FastForwardTick(list);
    }
    return true;
}

/* Calendar time in whole seconds since 1970, as time() gives it. Read once
   a pass: the C runtime's time() looks up the time zone on every call under
   Wine (two stat calls of the zone file, several microseconds), which would
   be the most a tick does beyond its sleep and sends. */
static long long CalendarSeconds(void)
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    unsigned long long units = (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime;
    return (long long)(units / 10000000u) - 11644473600LL; /* 100 ns units since 1601 */
}

/* The launch phase and the main loop, up to one of the three exits. A run
   with no pet to paint ends as one whose pets have all gone. */
static void RunPets(PetWindowList* list)
{
    long long start = CalendarSeconds();
    if (!LaunchAndCollect(list)) {
        PostToDialog(IDC_STOP);
        return;
    }
    bool asked = false;
    clock_t lastAsk = 0;
    while (RunFlag == 1) {
        FastForwardTick(list);
        if (list->empty()) {
            PostToDialog(IDC_STOP);
            return;
        }
        long long elapsed = CalendarSeconds() - start;
        if ((long long)GetRestartMinutes() * 60 >= elapsed) continue;
        /* Once the flag is cleared the box is not asked: the dialog thread is
           waiting for us in a Stop and would not answer. */
        if (RunFlag != 1) return;
        if (asked && clock() - lastAsk < RESTART_ASK_EVERY_MS) continue;
        asked = true;
        lastAsk = clock();
        if (AskRestartEnabled(RESTART_ASK_MS)) {
            /* The closing that has begun runs to its end; a Stop meanwhile
               ends the run there, with no fresh pets. */
            CloseAllPets();
            if (RunFlag == 1) PostToDialog(IDM_RESTART);
            return;
        }
    }
}

static DWORD WINAPI FastForwardThread(LPVOID run)
{
    /* Sleep(1) lasts a whole timer period (about 15.6 ms) unless the
       resolution is raised, which would cap every short interval at 64 ticks
       a second. Raised for the run's length only. */
    timeBeginPeriod(1);
    {
        PetWindowList list;
        RunPets(&list);
    } /* the list is released before ExitThread, which runs no destructors */
    timeEndPeriod(1);
    if (HandBack.exchange(WORKER_ENDED) == STOP_GAVE_UP) PostEnded((DWORD)(ULONG_PTR)run);
    ExitThread(0);
    return 0;
}
