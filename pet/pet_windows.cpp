/* Finding and gathering pet windows by their exact class and title. */
#include "pet/pet.h"

/* The class is tested first so that no other window's title is ever read: a
   title request to a window of our own process would wait for its thread.
   Both comparisons are exact. */
static bool IsPetWindow(HWND window)
{
    char name[PET_NAME_BUFFER];
    if (GetClassNameA(window, name, PET_NAME_BUFFER) <= 0) return false;
    if (lstrcmpA(name, PET_CLASS_NAME) != 0) return false;
    if (GetWindowTextA(window, name, PET_NAME_BUFFER) <= 0) return false;
    return lstrcmpA(name, PET_WINDOW_TITLE) == 0;
}

/* FindWindowExA matches class and title without regard to case, so each
   window it gives is tested as the gathering tests it. */
HWND FindPetWindow(void)
{
    HWND window = NULL;
    while ((window = FindWindowExA(NULL, window, PET_CLASS_NAME, PET_WINDOW_TITLE)) != NULL)
        if (IsPetWindow(window)) return window;
    return NULL;
}

bool IsPetRunning(void)
{
    return FindPetWindow() != NULL;
}

static BOOL CALLBACK CollectPetWindow(HWND window, LPARAM param)
{
    if (IsPetWindow(window)) ((PetWindowList*)param)->push_back(window);
    return TRUE;
}

void CollectPetWindows(PetWindowList* list)
{
    EnumWindows(CollectPetWindow, (LPARAM)list);
}
