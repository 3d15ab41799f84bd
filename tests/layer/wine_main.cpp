/* check_layer.exe [APP_EXE PET_EXE] [ROW...]: the layer's rows on Wine's
   own calls, each row in a process of its own (check_layer.exe --row
   Scenario.Row), as each is on the host. Host-only rows are listed with
   their reason. Prints what each row saw, FAIL lines for what differs, TODO
   lines for what a mark expects to differ, and exits non-zero if a row
   failed. The runner hands every check the tool and the pet; these rows
   need neither.
     --child NAME   runs the CHILD program NAME of a row (its exit code)
     --list-marks   prints the list of docs/host-layer.md
     --describe     what the runner needs: no long row, code page 932
   Skipped rows go to the runner's file (KFF_SKIP_FILE) with their reason. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tests/layer/layer.h"
#include "tests/scenarios/wine/skipped.h"

namespace {

std::string g_row;
std::wstring g_scratch;
bool g_skipped;

/* Exit codes of a row's process. */
enum { ROW_PASSED = 0, ROW_FAILED = 1, ROW_SKIPPED = 3 };

std::wstring SelfPath()
{
    WCHAR self[MAX_PATH];
    DWORD n = GetModuleFileNameW(NULL, self, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(self, n) : std::wstring();
}

void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(folder + name + L"\\");
            else {
                SetFileAttributesW((folder + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((folder + name).c_str());
            }
        } while (FindNextFileW(h, &found));
        FindClose(h);
    }
    RemoveDirectoryW(folder.c_str());
}

/* Starts command (this program with arguments) and waits for it, within
   guardMs; its exit code, or -1 when it could not start or was ended. */
int RunSelf(const std::wstring& application, std::wstring command, DWORD guardMs)
{
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof info);
    if (!CreateProcessW(application.c_str(), &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info)) return -1;
    DWORD code = (DWORD)-1;
    if (WaitForSingleObject(info.hProcess, guardMs) == WAIT_OBJECT_0) GetExitCodeProcess(info.hProcess, &code);
    else {
        TerminateProcess(info.hProcess, (UINT)-1);
        printf("FAIL: %s: still running after %lu s; ended\n", g_row.c_str(), (unsigned long)(guardMs / 1000));
    }
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return (int)code;
}

std::wstring WideOfAnsi(const std::string& s)
{
    int n = MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, NULL, 0);
    std::wstring out((size_t)(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, &out[0], n);
    out.resize(wcslen(out.c_str()));
    return out;
}

/* One row, in this process, in its scratch folder: what a call leaves in
   the current folder (Wine's profile calls can, for a path too long for
   them) goes with the folder. */
int RunRow(const ScenarioRow& row)
{
    g_row = row.scenario + "." + row.row;
    WCHAR before[MAX_PATH];
    DWORD n = GetCurrentDirectoryW(MAX_PATH, before);
    SetCurrentDirectoryW(ScratchFolder().c_str());
    row.walk();
    if (n > 0 && n < MAX_PATH) SetCurrentDirectoryW(before);
    if (!g_scratch.empty()) RemoveTree(g_scratch);
    if (Failures() > 0) return ROW_FAILED;
    if (g_skipped) return ROW_SKIPPED;
    return ROW_PASSED;
}

} // namespace

void Failure(const std::string& what, const std::string& expected, const std::string& actual)
{
    if (TakenByTodo(what, expected, actual)) return;
    CountFailure();
    printf("FAIL: %s: %s: expected %s, got %s\n", g_row.c_str(), what.c_str(), expected.c_str(), actual.c_str());
    fflush(stdout);
}
void Note(const std::string& text)
{
    printf("  %s\n", text.c_str());
    fflush(stdout);
}
void Skip(const std::string& why)
{
    printf("SKIP  %s (%s)\n", g_row.c_str(), why.c_str());
    fflush(stdout);
    g_skipped = true;
}
const std::string& CurrentRow()
{
    return g_row;
}

bool WaitFor(const std::function<bool()>& condition, DWORD ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        if (condition()) return true;
        if (GetTickCount() - start >= ms) return false;
        Sleep(1);
    }
}

const WCHAR PATH_SEPARATOR = L'\\';

WideText ScratchFolder()
{
    if (g_scratch.empty()) {
        WCHAR temp[MAX_PATH];
        DWORD n = GetTempPathW(MAX_PATH, temp);
        WCHAR name[64];
        swprintf(name, 64, L"layer-rows-%lu\\", (unsigned long)GetCurrentProcessId());
        g_scratch = std::wstring(temp, n) + name;
        RemoveTree(g_scratch);
        CreateDirectoryW(g_scratch.c_str(), NULL);
    }
    return g_scratch;
}

std::vector<std::string> FilesIn(const WideText& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    char ansi[MAX_PATH * 2];
    WideCharToMultiByte(CP_ACP, 0, (folder + L"*").c_str(), -1, ansi, sizeof ansi, NULL, NULL);
    HANDLE h = FindFirstFileA(ansi, &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0) names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}

void ChildCommand(const char* name, std::string* application, std::string* commandLine)
{
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
    *application = std::string(self, n < MAX_PATH ? n : 0);
    *commandLine = "\"" + *application + "\" --child " + name;
}

int RunChildIn(const WideText& folder, const char* name)
{
    std::wstring copy = folder + L"check_layer.exe";
    if (!CopyFileW(SelfPath().c_str(), copy.c_str(), FALSE)) return -1;
    return RunSelf(copy, L"\"" + copy + L"\" --child " + WideOfAnsi(name), 60000);
}

/* The layer's own controls: nothing of them under Wine. */
bool StartRecording()
{
    return false;
}
std::vector<std::string> StopRecording()
{
    return std::vector<std::string>();
}
bool WaitsInQueue(HWND)
{
    return false;
}
int OpenRegistryKeys()
{
    return -1;
}
double ExactNow()
{
    return -1;
}
bool FailRegCreateKey(bool)
{
    return false;
}
bool ResetWorld()
{
    return false;
}
int RunProgramWithResources(const std::vector<unsigned char>&, ProgramEntry)
{
    return -1;
}
int RunWithTheRowsResources(ProgramEntry main)
{
    char none[1] = {0};
    return main(GetModuleHandleA(NULL), NULL, none, SW_SHOWNORMAL);
}

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc == 2 && strcmp(argv[1], "--describe") == 0) {
        printf("CODEPAGE 932\n");
        return 0;
    }
    if (argc == 2 && strcmp(argv[1], "--list-marks") == 0) {
        fputs(MarksPage().c_str(), stdout);
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "--child") == 0) {
        for (const ChildProgram& c : ChildPrograms())
            if (strcmp(argv[2], c.name) == 0) return c.main();
        printf("FAIL: no child program %s\n", argv[2]);
        return 98;
    }
    if (argc == 3 && strcmp(argv[1], "--row") == 0) {
        for (const ScenarioRow& row : ScenarioRows())
            if (row.scenario + "." + row.row == argv[2]) return RunRow(row);
        printf("FAIL: no row %s\n", argv[2]);
        return ROW_FAILED;
    }
    if (GetACP() != 932) {
        printf("FAIL: ANSI code page %u, expected 932 (is LANG=ja_JP.UTF-8 set?)\n", GetACP());
        return 1;
    }
    /* Arguments that name no row (the runner's tool and pet) are not a choice of rows. */
    std::vector<std::string> chosen;
    for (int i = 1; i < argc; i++)
        for (const ScenarioRow& row : ScenarioRows())
            if (row.row == argv[i] || row.scenario + "." + row.row == argv[i]) chosen.push_back(argv[i]);
    std::wstring self = SelfPath();
    int failed = 0, ran = 0, skipped = 0, unheard = 0;
    for (const ScenarioRow& row : ScenarioRows()) {
        std::string name = row.scenario + "." + row.row;
        bool named = chosen.empty();
        for (const std::string& c : chosen) named = named || c == row.row || c == name;
        if (!named) continue;
        if (!(row.runs.on & PLATFORM_WINE)) {
            if (!ReportSkippedRow(name, std::string("host only: ") + row.runs.why)) unheard++;
            skipped++;
            continue;
        }
        printf("----  %s\n", name.c_str());
        g_row = name;
        int code = RunSelf(self, L"\"" + self + L"\" --row " + WideOfAnsi(name), 60000);
        if (code == ROW_SKIPPED) {
            /* The row's process said why in its log. */
            if (!ReportSkippedRow(name, "skipped by the row itself: see the log")) unheard++;
            skipped++;
            continue;
        }
        ran++;
        if (code == ROW_PASSED) printf("ok    %s\n", name.c_str());
        else {
            failed++;
            printf("FAIL  %s (exit %d)\n", name.c_str(), code);
        }
    }
    printf("%d of %d rows passed, %d skipped\n", ran - failed, ran, skipped);
    return failed == 0 && unheard == 0 ? 0 : 1;
}
