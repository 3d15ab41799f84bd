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
/* Filled by CreateThread and not used: Windows 95, 98 and Me fail the call
   without a place for it. */
static DWORD WorkerThreadId;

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

void StartFastForward(void)
{
    if (WorkerHandle != NULL) return;
    RunFlag = 1;
    WorkerHandle = CreateThread(NULL, 0, FastForwardThread, NULL, 0, &WorkerThreadId);
}

void StopFastForward(void)
{
    if (WorkerHandle == NULL) return;
    RunFlag = 0;
    if (WaitForSingleObject(WorkerHandle, STOP_WAIT_MS) == WAIT_TIMEOUT) return;
    CloseHandle(WorkerHandle);
    WorkerHandle = NULL;
}

bool IsFastForwardRunning(void)
{
    return WorkerHandle != NULL;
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

void LaunchAndCollect(PetWindowList* list)
{
    if (IsPetRunning()) {
        CollectPetWindows(list);
        return;
    }
    int target = GetLaunchCount();
    LaunchPets(target);
    CollectPetWindows(list);
    clock_t mark = clock();
    int recollections = 0;
    while (RunFlag == 1) {
        if (!IsPetRunning()) {
            Sleep(LAUNCH_POLL_MS);
            continue;
        }
        if ((int)list->size() >= target) return;
        if (clock() - mark > RECOLLECT_PERIOD_MS) {
            list->clear(); /* keeps its storage */
            CollectPetWindows(list);
            mark = clock();
            if (recollections > RECOLLECT_LIMIT) return;
            recollections++;
        }
        FastForwardTick(list);
    }
}

/* The launch phase and the main loop, up to one of the three exits. */
static void RunPets(PetWindowList* list)
{
    time_t start = time(NULL);
    LaunchAndCollect(list);
    while (RunFlag == 1) {
        FastForwardTick(list);
        if (list->empty()) {
            PostToDialog(IDC_STOP);
            return;
        }
        long long elapsed = (long long)(time(NULL) - start);
        if ((long long)GetRestartMinutes() * 60 >= elapsed) continue;
        /* Once the flag is cleared the box is not asked: the dialog thread is
           waiting for us in a Stop and would not answer. */
        if (RunFlag != 1) return;
        if (AskRestartEnabled(RESTART_ASK_MS)) {
            /* A restart that has begun runs to its end: no RunFlag test here. */
            CloseAllPets();
            PostToDialog(IDM_RESTART);
            return;
        }
    }
}

DWORD WINAPI FastForwardThread(LPVOID unused)
{
    (void)unused;
    /* Sleep(1) lasts a whole timer period (about 15.6 ms) unless the
       resolution is raised, which would cap every short interval at 64 ticks
       a second. Raised for the run's length only. */
    timeBeginPeriod(1);
    {
        PetWindowList list;
        RunPets(&list);
    } /* the list is released before ExitThread, which runs no destructors */
    timeEndPeriod(1);
    ExitThread(0);
    return 0;
}
