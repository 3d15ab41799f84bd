/* Driving the running tool and its pets from outside, for the demo
   (run_steps.h builds on it): the pet's registry path, the tool's
   settings file, its commands as the buttons send them, and the pet
   processes. The checks drive the tool through the scenario library's Wine
   backend (tests/scenarios/wine/). */
#ifndef TOOLS_WINE_TOOL_CONTROL_H
#define TOOLS_WINE_TOOL_CONTROL_H

#include <vector>

#include "pet/pet.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "tools/kelopet/kelopet.h"
#include "tools/wine/driver.h"

#include <tlhelp32.h>

static inline bool SetPetPathValue(DWORD type, const void* bytes, DWORD size)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return false;
    LONG r = RegSetValueExA(key, PET_PATH_VALUE, 0, type, (const BYTE*)bytes, size);
    RegCloseKey(key);
    return r == ERROR_SUCCESS;
}
static inline bool SetPetPath(const char* dir) { return SetPetPathValue(REG_SZ, dir, lstrlenA(dir) + 1); }

/* The stand-in's folder with its trailing backslash, from PET_EXE. */
static inline void PetFolder(const char* petExe, char* dir)
{
    lstrcpynA(dir, petExe, MAX_PATH);
    char* slash = strrchr(dir, '\\');
    if (slash) slash[1] = '\0';
}

static inline void ClearStandInOptions(void) { RegDeleteKeyA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY); }

/* The settings file beside the tool: name.exe gives name.dat. */
static inline void SettingsFileOf(const char* app, char* dat)
{
    lstrcpynA(dat, app, MAX_PATH);
    char* dot = strrchr(dat, '.');
    if (dot) *dot = '\0';
    lstrcatA(dat, ".dat");
}
static inline bool StoreSetting(const char* dat, const char* key, int value)
{
    return WritePrivateProfileStructA("Pellimora", key, &value, 4, dat) != 0;
}

/* A button's command as its click sends it; the routing looks at the identifier only. */
static inline void Command(HWND dialog, int id)
{
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(dialog, id));
}
static inline bool ToolRunning(HWND dialog) { return !IsWindowEnabled(GetDlgItem(dialog, IDC_START)); }

/* Pet processes by their executable's name, whether they show a window or not. */
static inline std::vector<DWORD> PetProcesses(void)
{
    std::vector<DWORD> out;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (lstrcmpiA(pe.szExeFile, PET_EXECUTABLE_NAME) == 0) out.push_back(pe.th32ProcessID);
    CloseHandle(snap);
    return out;
}
static inline PetWindowList PetWindows(void)
{
    PetWindowList list;
    CollectPetWindows(&list);
    return list;
}
static inline LRESULT PetPaints(HWND pet)
{
    DWORD_PTR n = 0;
    if (!SendMessageTimeoutA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return -1;
    return (LRESULT)n;
}
/* Ends every pet process at once: the clean-up between cases. */
static inline void KillAllPets(void)
{
    for (DWORD pid : PetProcesses()) {
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid);
        if (!process) continue;
        TerminateProcess(process, 1);
        WaitForSingleObject(process, 5000);
        CloseHandle(process);
    }
    for (int i = 0; i < 100 && !PetWindows().empty(); i++) Sleep(20);
}

#endif
