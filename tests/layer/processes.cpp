/* What a process tells of itself to a handle of another: the path of its
   executable as the kernel names it (GetProcessImageFileNameW), and what the
   handle's access and the buffer's room decide. */
#include "tests/layer/layer.h"

CHILD(SleepsToBeAskedItsName)
{
    Sleep(INFINITE);
    return 0;
}

/* A device path for the volume, then the path after the drive: its last part
   is the executable's file name. */
ROW(Processes, ImageFileNameIsTheExecutablesDevicePath, BOTH)
{
    std::string app, command;
    ChildCommand("SleepsToBeAskedItsName", &app, &command);
    PROCESS_INFORMATION child;
    if (!Require(StartChild("SleepsToBeAskedItsName", &child), "the child started")) return;
    const std::string afterDrive = app.substr(2); /* "C:\dir\name.exe" less "C:" */

    WCHAR name[1024];
    HANDLE query = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.dwProcessId);
    DWORD n = GetProcessImageFileNameW(query, name, 1024);
    std::string got = Ansi(WideText(name, n < 1024 ? n : 0));
    Check("the units it gives, its terminator not counted", (DWORD)got.size(), n);
    Check("a device path", std::string("\\Device\\"), got.substr(0, 8));
    Check("the path after the drive", afterDrive,
          got.size() >= afterDrive.size() ? got.substr(got.size() - afterDrive.size()) : got);
    Check("a buffer with room for the terminator", n, GetProcessImageFileNameW(query, name, n + 1));
    SetLastError(0);
    Check("one without", (DWORD)0, GetProcessImageFileNameW(query, name, n));
    Check("its error", (DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());

    HANDLE all = OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.dwProcessId);
    Check("with every right of the Windows XP headers", n, GetProcessImageFileNameW(all, name, 1024));
    HANDLE synchronize = OpenProcess(SYNCHRONIZE, FALSE, child.dwProcessId);
    SetLastError(0);
    Check("with SYNCHRONIZE alone", (DWORD)0, GetProcessImageFileNameW(synchronize, name, 1024));
    Check("its error", (DWORD)ERROR_ACCESS_DENIED, GetLastError());

    TerminateProcess(child.hProcess, 1);
    WaitForSingleObject(child.hProcess, 30000);
    for (HANDLE h : {query, all, synchronize, child.hThread, child.hProcess}) CloseHandle(h);
}
