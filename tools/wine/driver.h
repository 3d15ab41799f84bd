/* Shared helpers of the Wine drivers: each driver is a console program that
   runs inside the prefix's virtual desktop, starts the tool, drives it from
   outside through the ANSI calls and reports what it saw. A driver prints
   "FAIL: ..." lines for every mismatch and returns non-zero if there was any.

   Conventions of the runner (run-checks.sh): a check driver is called as
       check_NAME.exe APP_EXE PET_EXE [--hold DIR]
   where APP_EXE is a fresh copy of KeloFastForward.exe in a folder of its own
   (so every check starts without a settings file) and PET_EXE is the stand-in
   pet, which may not exist yet. */
#ifndef TOOLS_WINE_DRIVER_H
#define TOOLS_WINE_DRIVER_H

#include "platform/platform.h"
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

/* "Kelo!!ペットランチャー 早送り機" in code page 932. */
#define KFF_DIALOG_CAPTION \
    "Kelo!!\x83y\x83" "b\x83g\x83\x89\x83\x93\x83`\x83\x83\x81[ \x91\x81\x91\x97\x82\xe8\x8b@"
#define KFF_DIALOG_CLASS "#32770"

static int DriverFailures = 0;

static inline void Fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("FAIL: ", stdout);
    vprintf(format, args);
    fputc('\n', stdout);
    va_end(args);
    fflush(stdout);
    DriverFailures++;
}

static inline void Note(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    fputc('\n', stdout);
    va_end(args);
    fflush(stdout);
}

/* Code-page-932 text as UTF-8, so that the log reads on a Linux terminal. */
static inline const char *Utf8(const char *cp932, char *out, int outSize)
{
    WCHAR wide[512];
    int n = MultiByteToWideChar(932, 0, cp932, -1, wide, 512);
    if (n == 0 || WideCharToMultiByte(CP_UTF8, 0, wide, -1, out, outSize, NULL, NULL) == 0)
        lstrcpynA(out, "?", outSize);
    return out;
}

/* Starts a program with no arguments in its own folder. The path may be longer
   than MAX_PATH bytes (Japanese folder names), as long as it is shorter in
   characters. */
#define DRIVER_PATH_BUFFER 1024
static inline BOOL LaunchProgram(const char *path, PROCESS_INFORMATION *pi)
{
    char folder[DRIVER_PATH_BUFFER];
    lstrcpynA(folder, path, sizeof folder);
    char *slash = strrchr(folder, '\\');
    if (slash != NULL)
        *slash = '\0';
    char commandLine[DRIVER_PATH_BUFFER + 2];
    lstrcpyA(commandLine, "\"");
    lstrcatA(commandLine, path);
    lstrcatA(commandLine, "\"");

    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    ZeroMemory(pi, sizeof(*pi));
    if (!CreateProcessA(path, commandLine, NULL, NULL, FALSE, 0, NULL,
                        slash != NULL ? folder : NULL, &si, pi)) {
        Fail("CreateProcessA(%s) failed, error %lu", path, GetLastError());
        return FALSE;
    }
    return TRUE;
}

/* The visible main dialog of the given process, or NULL once timeoutMs has
   passed or the process has ended. */
static inline HWND WaitForDialog(const PROCESS_INFORMATION *pi, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        HWND found = NULL;
        while ((found = FindWindowExA(NULL, found, KFF_DIALOG_CLASS, KFF_DIALOG_CAPTION)) != NULL) {
            DWORD pid = 0;
            GetWindowThreadProcessId(found, &pid);
            if (pid == pi->dwProcessId && IsWindowVisible(found))
                return found;
        }
        if (WaitForSingleObject(pi->hProcess, 0) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(pi->hProcess, &code);
            Fail("the program ended (exit code %lu) before its dialog showed", code);
            return NULL;
        }
        if (GetTickCount() - start > timeoutMs) {
            Fail("no visible window of class %s with the caption after %lu ms", KFF_DIALOG_CLASS, timeoutMs);
            return NULL;
        }
        Sleep(20);
    }
}

/* Lets the dialog finish painting. An answered send only shows that the
   dialog's thread is back in its loop (sends come before posted messages), so
   the redraw with RDW_UPDATENOW is what makes the paints happen, and the
   second send waits for them. */
static inline void WaitForIdle(HWND window)
{
    DWORD_PTR result;
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
    RedrawWindow(window, NULL, NULL, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
    SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result);
}

/* For screenshots: writes DIR\ready.txt with a screen rectangle
   ("x y width height"), then waits until DIR\release exists (at most 60 s).
   The shell side takes the picture in between. */
static inline void HoldForScreenshotOf(const char *dir, const RECT *r)
{
    char path[MAX_PATH];
    wsprintfA(path, "%s\\ready.tmp", dir);
    FILE *f = fopen(path, "w");
    if (f == NULL) {
        Fail("cannot write %s", path);
        return;
    }
    fprintf(f, "%ld %ld %ld %ld\n", r->left, r->top, r->right - r->left, r->bottom - r->top);
    fclose(f);
    char ready[MAX_PATH];
    wsprintfA(ready, "%s\\ready.txt", dir);
    MoveFileA(path, ready);

    char release[MAX_PATH];
    wsprintfA(release, "%s\\release", dir);
    for (int i = 0; i < 3000 && GetFileAttributesA(release) == INVALID_FILE_ATTRIBUTES; i++)
        Sleep(20);
}

/* The window's own rectangle, once it has painted. */
static inline void HoldForScreenshot(const char *dir, HWND window)
{
    if (dir == NULL)
        return;
    WaitForIdle(window);
    RECT r;
    GetWindowRect(window, &r);
    HoldForScreenshotOf(dir, &r);
}

/* Waits for the process to end with exit code 0. A process that does not end
   is terminated and counted as a failure. */
static inline void WaitForExitZero(const PROCESS_INFORMATION *pi, DWORD timeoutMs, const char *after)
{
    if (WaitForSingleObject(pi->hProcess, timeoutMs) != WAIT_OBJECT_0) {
        Fail("the program did not end within %lu ms of %s", timeoutMs, after);
        TerminateProcess(pi->hProcess, 1);
        WaitForSingleObject(pi->hProcess, 5000);
        return;
    }
    DWORD code = 1;
    GetExitCodeProcess(pi->hProcess, &code);
    if (code != 0)
        Fail("exit code %lu, expected 0", code);
    else
        Note("the program ended with exit code 0");
}

/* Sends WM_CLOSE and waits for the process to end with exit code 0. */
static inline void CloseAndWait(HWND dialog, const PROCESS_INFORMATION *pi, DWORD timeoutMs)
{
    DWORD_PTR result;
    if (!SendMessageTimeoutA(dialog, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &result))
        Fail("WM_CLOSE was not answered within %lu ms", timeoutMs);
    WaitForExitZero(pi, timeoutMs, "WM_CLOSE");
}

/* Ends the program if it still runs (after a failure) and frees the handles. */
static inline void ReleaseProgram(PROCESS_INFORMATION *pi)
{
    if (pi->hProcess == NULL)
        return;
    if (WaitForSingleObject(pi->hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(pi->hProcess, 1);
        WaitForSingleObject(pi->hProcess, 5000);
    }
    CloseHandle(pi->hThread);
    CloseHandle(pi->hProcess);
    ZeroMemory(pi, sizeof(*pi));
}

/* The usual arguments: APP_EXE PET_EXE [--hold DIR]. */
typedef struct DriverArgs {
    const char *app;
    const char *pet;
    const char *hold;
} DriverArgs;

static inline BOOL ParseDriverArgs(int argc, char **argv, DriverArgs *args)
{
    ZeroMemory(args, sizeof(*args));
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        if (lstrcmpA(argv[i], "--hold") == 0 && i + 1 < argc)
            args->hold = argv[++i];
        else if (positional == 0 && ++positional)
            args->app = argv[i];
        else if (positional == 1 && ++positional)
            args->pet = argv[i];
        else
            return FALSE;
    }
    return args->app != NULL;
}

/* The code page the ANSI calls use: the texts are Shift-JIS only under 932. */
static inline BOOL CheckCodePage(void)
{
    UINT acp = GetACP();
    if (acp != 932) {
        Fail("ANSI code page is %u, expected 932 (is LANG=ja_JP.UTF-8 set and the locale generated?)", acp);
        return FALSE;
    }
    return TRUE;
}

static inline int DriverResult(const char *name)
{
    Note("%s: %s", name, DriverFailures == 0 ? "PASS" : "FAIL");
    return DriverFailures == 0 ? 0 : 1;
}

#endif
