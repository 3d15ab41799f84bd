/* The pet program's contract and the operations that find, launch and close pets. */
#ifndef PET_PET_H
#define PET_PET_H

#include <vector>

#include "platform/platform.h"

/* Pet windows in the order EnumWindows reported them. Each user owns its own. */
typedef std::vector<HWND> PetWindowList;

#define PET_CLASS_NAME "clasdesktop"
#define PET_WINDOW_TITLE "kelopet"
#define PET_EXECUTABLE_NAME "kelopet.exe"
#define PET_CMD_EXIT 105
#define PET_NAME_BUFFER 64
#define PET_REGISTRY_KEY "Software\\Quorel\\KELO"
#define PET_PATH_VALUE "Path"

/* Bounds of CloseAllPets for one pet, in milliseconds: the exit command's
   send and the wait for the process after it. */
#define PET_EXIT_SEND_MS 5000
#define PET_EXIT_WAIT_MS 5000

HWND FindPetWindow(void);
bool IsPetRunning(void);
/* Appends every pet window to the list; never clears it. */
void CollectPetWindows(PetWindowList* list);
/* The pet executable's path from the registry, computed once. */
const char* PetExecutablePath(void);
/* Starts max(count, 1) instances unless a pet window exists; the number of
   processes started. */
int LaunchPets(int count);
/* The same, asking goOn before each instance and stopping once it says no. */
int LaunchPetsWhile(int count, bool (*goOn)(void));
/* Makes every pet exit, one after another, ending those of the pet program
   that don't; on return no pet window is left wherever that can be done. A
   window that stays after every step, another program's among them, is left
   alone rather than tried for ever. */
void CloseAllPets(void);

#endif
