/* check_pet_ops.exe APP_EXE PET_EXE: the pet operations' table (pet_ops.cpp)
   on Wine's own calls, every row with no pet program key and no pet running,
   and each in a process of its own, so that the pet path is computed afresh
   as at a program's start: the program itself computes it once. Exits
   non-zero if a row failed. check_pet_ops.exe APP_EXE PET_EXE N runs row N
   alone, as the table's own processes do. --describe: no long row, code
   page 932. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "tests/pets/pet_ops.h"
#include "tests/scenarios/scenario.h"
#include "tests/scenarios/wine/backend.h"

/* Row index (1-based) alone, in this process; its exit code. */
static int RunRow(size_t index)
{
    const PetOpsRow& row = PetOpsRows()[index - 1];
    std::string name = std::string("PetOps.") + row.name;
    BeginWineRow(name, (int)index);
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Quorel\\KELO");
    row.walk();
    EndWineRow();
    return WineFailures() == 0 ? 0 : 1;
}

/* Row index in a fresh process of this program, its output on ours. */
static bool RunRowApart(const char* app, const char* pet, size_t index)
{
    char self[MAX_PATH];
    if (!GetModuleFileNameA(NULL, self, sizeof self)) return false;
    std::string command = std::string("\"") + self + "\" \"" + app + "\" \"" + pet + "\" " + std::to_string(index);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    if (!CreateProcessA(self, &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info)) {
        printf("FAIL: row %u could not be started (error %lu)\n", (unsigned)index, (unsigned long)GetLastError());
        return false;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return code == 0;
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc == 2 && strcmp(argv[1], "--describe") == 0) {
        printf("CODEPAGE 932\n");
        return 0;
    }
    if (argc < 3) {
        printf("usage: check_pet_ops.exe APP_EXE PET_EXE [ROW]\n");
        return 2;
    }
    if (!WineSetUp(argv[1], argv[2])) return 1;
    size_t rows = PetOpsRows().size();
    if (argc > 3) {
        size_t index = (size_t)strtoul(argv[3], NULL, 10);
        if (index < 1 || index > rows) {
            printf("FAIL: no row %s\n", argv[3]);
            return 2;
        }
        return RunRow(index);
    }
    int failed = 0;
    for (size_t index = 1; index <= rows; ++index) {
        std::string name = std::string("PetOps.") + PetOpsRows()[index - 1].name;
        printf("----  %s\n", name.c_str());
        bool ok = RunRowApart(argv[1], argv[2], index);
        failed += ok ? 0 : 1;
        printf("%s  %s\n", ok ? "ok  " : "FAIL", name.c_str());
    }
    printf("%d of %d rows passed, 0 skipped\n", (int)rows - failed, (int)rows);
    return failed == 0 ? 0 : 1;
}
