/* Locating the pet executable through the registry and starting instances. */
#include <string.h>

#include "pet/pet.h"

#define PET_PATH_BUFFER 260

static char PetPath[PET_PATH_BUFFER];
static bool PetPathComputed = false;

/* The longest directory that still leaves room for the executable's name and
   the terminating zero. */
#define PET_DIR_MAX (PET_PATH_BUFFER - (int)sizeof(PET_EXECUTABLE_NAME))

/* Reads "Path" into dir, or leaves dir empty. The call's bytes are not trusted
   to be terminated or to fit: they go to a scratch buffer one byte larger than
   the read may fill, get a zero after the last byte, and are refused when the
   resulting string leaves no room for the executable's name. The value's type
   is not looked at: its bytes name the folder whatever the type, as they are,
   with nothing expanded. */
static void ReadPetDirectory(HKEY key, char* dir)
{
    char value[PET_PATH_BUFFER + 1];
    DWORD type = REG_NONE;
    DWORD size = PET_PATH_BUFFER;
    if (RegQueryValueExA(key, PET_PATH_VALUE, NULL, &type, (LPBYTE)value, &size) != ERROR_SUCCESS) return;
    if (size > PET_PATH_BUFFER) return;
    value[size] = '\0';
    if (lstrlenA(value) > PET_DIR_MAX) return;
    lstrcpynA(dir, value, PET_PATH_BUFFER);
}

const char* PetExecutablePath(void)
{
    if (PetPathComputed) return PetPath;
    HKEY key = NULL;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, (LPSTR) "", REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        NULL, &key, &disposition) == ERROR_SUCCESS) {
        ReadPetDirectory(key, PetPath);
        RegCloseKey(key);
    }
    PetPathComputed = true;
    lstrcatA(PetPath, PET_EXECUTABLE_NAME);
    return PetPath;
}

int LaunchPetsWhile(int count, bool (*goOn)(void))
{
    int n = count < 1 ? 1 : count;
    if (IsPetRunning()) return 0;
    int started = 0;
    for (int i = 0; i < n && goOn(); ++i) {
        STARTUPINFOA startup;
        PROCESS_INFORMATION info;
        memset(&startup, 0, sizeof startup);
        startup.cb = sizeof startup;
        memset(&info, 0, sizeof info);
        if (!CreateProcessA(PetExecutablePath(), NULL, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) continue;
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        started++;
    }
    return started;
}

static bool Always(void)
{
    return true;
}

int LaunchPets(int count)
{
    return LaunchPetsWhile(count, Always);
}
