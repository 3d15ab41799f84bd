/* Finding and gathering pet windows by their exact class and title. */
#include "pet/pet.h"

HWND FindPetWindow(void)
{
    return FindWindowA(PET_CLASS_NAME, PET_WINDOW_TITLE);
}

bool IsPetRunning(void)
{
    return FindPetWindow() != NULL;
}

/* The class is tested first so that no other window's title is ever read: a
   title request to a window of our own process would wait for its thread. */
static BOOL CALLBACK CollectPetWindow(HWND window, LPARAM param)
{
    char name[PET_NAME_BUFFER];
    if (GetClassNameA(window, name, PET_NAME_BUFFER) <= 0) return TRUE;
    if (lstrcmpA(name, PET_CLASS_NAME) != 0) return TRUE;
    if (GetWindowTextA(window, name, PET_NAME_BUFFER) <= 0) return TRUE;
    if (lstrcmpA(name, PET_WINDOW_TITLE) != 0) return TRUE;
    ((PetWindowList*)param)->push_back(window);
    return TRUE;
}

void CollectPetWindows(PetWindowList* list)
{
    EnumWindows(CollectPetWindow, (LPARAM)list);
}
