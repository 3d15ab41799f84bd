/* Closing every pet: one at a time, each asked to exit, waited for, and ended
   if it does not go. Every wait is bounded, so a hung or deaf pet, or one whose
   process can't be opened or ended, can't hold the caller for ever. Only the
   pet program is ever ended: another program that shows a window like a
   pet's is asked too, and left running if it stays. */
#include "pet/pet.h"

/* The other bounds for one pet (pet.h has the first two), in milliseconds:
   the wait after ending it, a window's grace after its process has gone, and
   the poll step while a window is watched. */
#define PET_END_WAIT_MS 5000
#define PET_GONE_GRACE_MS 500
#define PET_POLL_MS 50

static bool Contains(const PetWindowList& list, HWND window)
{
    for (HWND entry : list)
        if (entry == window) return true;
    return false;
}

/* The window FindPetWindow gives, unless it is one already given up; then the
   first other pet window in enumeration order, or null. */
static HWND NextPetToClose(const PetWindowList& givenUp)
{
    HWND window = FindPetWindow();
    if (!window || !Contains(givenUp, window)) return window;
    PetWindowList all;
    CollectPetWindows(&all);
    for (HWND candidate : all)
        if (!Contains(givenUp, candidate)) return candidate;
    return NULL;
}

static WCHAR Fold(WCHAR unit)
{
    return unit >= 'A' && unit <= 'Z' ? (WCHAR)(unit - 'A' + 'a') : unit;
}

/* The kernel's name of an executable, a device path of up to 32767 units;
   only the worker closes pets. */
static WCHAR ImageName[32768];

/* Whether the process runs the pet program: its executable's file name, the
   last part of its image name, is the pet program's. Windows compares file
   names without case; against a name of ASCII letters, dots and digits that
   is the ASCII letters folded. The wide form leaves no code page to change
   the name; a name that can't be read is not the pet's. */
static bool IsPetProgram(HANDLE process)
{
    DWORD n = GetProcessImageFileNameW(process, ImageName, sizeof ImageName / sizeof ImageName[0]);
    if (n == 0) return false;
    DWORD at = n;
    while (at > 0 && ImageName[at - 1] != '\\') --at;
    const char* pet = PET_EXECUTABLE_NAME;
    for (; at < n; ++at, ++pet)
        if (*pet == '\0' || Fold(ImageName[at]) != Fold((WCHAR)*pet)) return false;
    return *pet == '\0';
}

/* Without a process handle the only sign of an exit is the window going. */
static void WaitForWindowGone(HWND window, DWORD timeoutMs)
{
    for (DWORD waited = 0; IsWindow(window) && waited < timeoutMs; waited += PET_POLL_MS) Sleep(PET_POLL_MS);
}

/* Asks one pet to exit and sees its process end. The process is opened before
   the command goes out, so the handle is held when the process ends. A window
   of our own process is never ended with it, nor one of a program other than
   the pet's. */
static void ClosePet(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = NULL;
    if (processId != GetCurrentProcessId()) process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId);

    /* The send is bounded: a pet hung in its handling would hold us otherwise,
       and one that Windows already takes for hung is not waited for at all.
       A send that did not complete means the command was not handled, so
       there is no exit to wait for. */
    DWORD_PTR result = 0;
    bool handled = SendMessageTimeoutA(window, WM_COMMAND, PET_CMD_EXIT, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                                       PET_EXIT_SEND_MS, &result) != 0;

    if (!process) {
        WaitForWindowGone(window, handled ? PET_EXIT_WAIT_MS : 0);
        return;
    }
    if (WaitForSingleObject(process, handled ? PET_EXIT_WAIT_MS : 0) != WAIT_OBJECT_0 && IsPetProgram(process)) {
        TerminateProcess(process, 0);
        WaitForSingleObject(process, PET_END_WAIT_MS);
    }
    CloseHandle(process);
}

void CloseAllPets(void)
{
    /* Pets that stay after every step are remembered and not tried again. */
    PetWindowList givenUp;
    for (;;) {
        HWND window = NextPetToClose(givenUp);
        if (!window) return;
        ClosePet(window);
        /* A window can outlive its process's end by a moment. */
        WaitForWindowGone(window, PET_GONE_GRACE_MS);
        if (IsWindow(window)) givenUp.push_back(window);
    }
}
