/* Checks the pet operations against real processes under Wine (or Windows).

   check_pets            runs both checks below, each in a fresh process of its
                         own, since the executable's path is computed once per run
   check_pets nokey      with the tool's registry key deleted, the path is the bare
                         "kelopet.exe" and the key exists afterwards, empty
   check_pets launch [dir]
                         with "Path" set to dir (default: the stand-in's folder,
                         ..\pet\ beside this program's folder), launches 3 pets,
                         collects 3 windows of 3 processes, checks their paint
                         counters, closes them all and finds none left
   check_pets deaf | hung
                         as launch with one pet that ignores the exit command, or
                         hangs in its first paint: CloseAllPets ends it all the same

   Prints one line per check and exits with 0 when all passed. */
#include <stdio.h>
#include <string.h>

#include <vector>

#include "pet/pet.h"
#include "tools/kelopet/kelopet.h"

static int Failures = 0;

static void Check(bool ok, const char* what)
{
    printf("%s: %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++Failures;
}

static void ProgramDirectory(char* dir, DWORD size)
{
    DWORD length = GetModuleFileNameA(NULL, dir, size);
    if (length == 0 || length >= size) length = 0;
    dir[length] = '\0';
    char* slash = strrchr(dir, '\\');
    if (slash) slash[1] = '\0';
}

static int CheckNoKey(void)
{
    RegDeleteKeyA(HKEY_CURRENT_USER, PET_REGISTRY_KEY);
    HKEY key = NULL;
    Check(RegOpenKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS,
          "the key is missing before the first use");
    if (key) RegCloseKey(key);

    const char* path = PetExecutablePath();
    printf("      path: \"%s\"\n", path);
    Check(strcmp(path, "kelopet.exe") == 0, "with no key the path is the bare kelopet.exe");

    key = NULL;
    bool exists = RegOpenKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS;
    Check(exists, "the key exists afterwards");
    if (exists) {
        DWORD subKeys = 1, values = 1;
        RegQueryInfoKeyA(key, NULL, NULL, NULL, &subKeys, NULL, NULL, &values, NULL, NULL, NULL, NULL);
        Check(subKeys == 0 && values == 0, "and is empty");
        RegCloseKey(key);
    }
    return Failures ? 1 : 0;
}

static bool SetPetDirectory(const char* dir)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, PET_REGISTRY_KEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, NULL, &key,
                        NULL) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(key, PET_PATH_VALUE, 0, REG_SZ, (const BYTE*)dir, (DWORD)strlen(dir) + 1);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

static PetWindowList WaitForPets(size_t wanted, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        PetWindowList list;
        CollectPetWindows(&list);
        if (list.size() >= wanted || GetTickCount() - start > timeoutMs) return list;
        Sleep(100);
    }
}

static bool SetStandInOption(const char* name, DWORD value)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY, 0, NULL, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, NULL,
                        &key, NULL) != ERROR_SUCCESS)
        return false;
    LONG result = RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&value, sizeof value);
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

/* count pets, each with the stand-in option given (or none); a hung pet's paint
   counter can't be asked. */
static int CheckLaunch(const char* dirArgument, int count, const char* option)
{
    char dir[MAX_PATH + 16];
    if (dirArgument) {
        snprintf(dir, sizeof dir, "%s", dirArgument);
    } else {
        ProgramDirectory(dir, MAX_PATH);
        strcat(dir, "..\\pet\\");
    }
    printf("      Path: \"%s\"\n", dir);
    /* Default options: the stand-in reads its test settings from here. */
    RegDeleteKeyA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY);
    if (option) Check(SetStandInOption(option, 1), option);
    Check(SetPetDirectory(dir), "Path written");
    Check(!IsPetRunning(), "no pet runs before the launch");
    if (Failures) return 1;

    printf("      executable: \"%s\"\n", PetExecutablePath());
    LaunchPets(count);
    PetWindowList pets = WaitForPets((size_t)count, 20000);
    Sleep(500); /* one too many would show up now */
    pets.clear();
    CollectPetWindows(&pets);
    char what[64];
    snprintf(what, sizeof what, "%d pet windows collected", count);
    Check(pets.size() == (size_t)count, what);

    std::vector<DWORD> ids;
    for (HWND pet : pets) {
        DWORD id = 0;
        GetWindowThreadProcessId(pet, &id);
        bool distinct = id != 0;
        for (DWORD other : ids) distinct = distinct && other != id;
        if (distinct) ids.push_back(id);
    }
    snprintf(what, sizeof what, "owned by %d processes", count);
    Check(ids.size() == (size_t)count, what);

    if (option && strcmp(option, KELOPET_HANG_IN_PAINT) == 0) {
        /* Closed while it hangs, not before: each marks the moment it enters the hang. */
        bool hung = !ids.empty();
        for (DWORD id : ids) {
            DWORD since = GetTickCount();
            while (!KeloPetIsHung(id) && GetTickCount() - since < 20000) Sleep(20);
            hung = hung && KeloPetIsHung(id);
        }
        Check(hung, "each pet has entered its hang");
    } else {
        bool counted = !pets.empty();
        for (HWND pet : pets) {
            LRESULT before = SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0);
            for (int i = 0; i < 10; ++i) SendMessageA(pet, WM_PAINT, 0, 0);
            if (SendMessageA(pet, KELOPET_MSG_PAINT_COUNT, 0, 0) != before + 10) counted = false;
        }
        Check(counted, "each pet counts the 10 paints sent to it");
    }

    DWORD start = GetTickCount();
    CloseAllPets();
    printf("      CloseAllPets took %lu ms\n", (unsigned long)(GetTickCount() - start));
    Check(!IsPetRunning(), "no pet window is left");
    PetWindowList after;
    CollectPetWindows(&after);
    Check(after.empty(), "none is collected");
    bool ended = true;
    for (DWORD id : ids) {
        HANDLE process = id ? OpenProcess(SYNCHRONIZE, FALSE, id) : NULL;
        if (process && WaitForSingleObject(process, 0) != WAIT_OBJECT_0) ended = false;
        if (process) CloseHandle(process);
    }
    Check(ended, "their processes have ended");
    RegDeleteKeyA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY);
    return Failures ? 1 : 0;
}

/* Runs this program again with the given arguments and returns its exit code. */
static int RunSelf(const char* arguments)
{
    char self[MAX_PATH];
    DWORD length = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    char commandLine[2 * MAX_PATH];
    snprintf(commandLine, sizeof commandLine, "\"%s\" %s", self, arguments);
    STARTUPINFOA startup;
    PROCESS_INFORMATION info;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    memset(&info, 0, sizeof info);
    if (!CreateProcessA(self, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &info)) return 1;
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return (int)code;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc >= 2 && strcmp(argv[1], "nokey") == 0) return CheckNoKey();
    const char* dir = argc >= 3 ? argv[2] : NULL;
    if (argc >= 2 && strcmp(argv[1], "launch") == 0) return CheckLaunch(dir, 3, NULL);
    if (argc >= 2 && strcmp(argv[1], "deaf") == 0) return CheckLaunch(dir, 1, KELOPET_IGNORE_EXIT);
    if (argc >= 2 && strcmp(argv[1], "hung") == 0) return CheckLaunch(dir, 1, KELOPET_HANG_IN_PAINT);
    const char* modes[] = {"nokey", "launch", "deaf", "hung"};
    int failed = 0;
    for (const char* mode : modes) {
        printf("-- %s\n", mode);
        if (RunSelf(mode) != 0) ++failed;
    }
    printf("%s\n", failed ? "FAILED" : "PASSED");
    return failed ? 1 : 0;
}
