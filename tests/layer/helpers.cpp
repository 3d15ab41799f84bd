/* Helpers the rows share, on plain Win32 calls. */
#include <cstdio>

#include "tests/layer/layer.h"

// Wraps plain Win32 calls for windows, window threads, files, text and child processes, so that
// rows can share them. StartWindowThread runs WindowThreadMain, which publishes its window through
// an atomic field that the starting thread polls, and EndWindowThread then lets the thread go and
// closes its handle. Child programs go into a list by name, and StartChild gets the command line
// for one from ChildCommand.
HWND MakeWindow(const char* cls, WNDPROC proc, const char* title, DWORD style)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = proc ? proc : DefWindowProcA;
    wc.lpszClassName = cls;
    RegisterClassA(&wc); /* fails harmlessly when the class is there */
    return CreateWindowExA(0, cls, title, style | WS_POPUP, 0, 0, 60, 40, NULL, NULL, NULL, NULL);
}

void Pump()
{
    MSG m;
    while (GetMessageA(&m, NULL, 0, 0) > 0) DispatchMessageA(&m);
}

static DWORD WINAPI WindowThreadMain(LPVOID p)
{
    WindowThread* t = (WindowThread*)p;
    t->window = MakeWindow(t->cls, t->proc, "", t->style);
    if (t->body) t->body(t);
    else Pump();
    return 0;
}

bool StartWindowThread(WindowThread* t)
{
    // The new thread works on t itself, so t must live until EndWindowThread has seen the thread
    // end.
    t->thread = CreateThread(NULL, 0, WindowThreadMain, t, 0, &t->tid);
    if (!Require(t->thread != NULL, "a thread started")) return false;
    // When this wait fails the thread handle stays in t, so EndWindowThread is still needed.
    return Require(WaitFor([t] { return t->window.load() != NULL; }, 10000), "its window made");
}

bool EndWindowThread(WindowThread* t)
{
    if (!t->thread) return true;
    // Both ways out are used: a body may watch release, while Pump leaves only on WM_QUIT.
    t->release = true;
    PostThreadMessageA(t->tid, WM_QUIT, 0, 0);
    bool ended = WaitForSingleObject(t->thread, 30000) == WAIT_OBJECT_0;
    CloseHandle(t->thread);
    // A cleared handle makes a second call return true at once.
    t->thread = NULL;
    return Require(ended, "the window's thread ends");
}

bool PutFile(const WideText& path, const std::string& bytes)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (f == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure too.
    bool ok = WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, NULL) && written == bytes.size();
    CloseHandle(f);
    return ok;
}

std::string FileBytes(const WideText& path, bool* opened)
{
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (opened) *opened = f != INVALID_HANDLE_VALUE;
    std::string bytes;
    if (f == INVALID_HANDLE_VALUE) return bytes;
    char chunk[4096];
    DWORD n = 0;
    while (ReadFile(f, chunk, sizeof chunk, &n, NULL) && n > 0) bytes.append(chunk, n);
    CloseHandle(f);
    return bytes;
}

std::string Ansi(const WideText& text)
{
    char out[4096];
    // With the length given, zeros inside the text are kept and no terminator is added. Text
    // needing more than 4096 bytes makes the call return 0, hence an empty string.
    int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), (int)text.size(), out, sizeof out, NULL, NULL);
    return std::string(out, n > 0 ? (size_t)n : 0);
}

std::string Hex(DWORD value)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", (unsigned long)value);
    return text;
}

std::string HexBytes(const std::string& bytes)
{
    std::string out;
    // Unsigned, so that 0x8C prints as 8C and isn't sign-extended to FFFFFF8C.
    for (unsigned char c : bytes) {
        char b[4];
        snprintf(b, sizeof b, out.empty() ? "%02X" : " %02X", c);
        out += b;
    }
    return out;
}

WideText Wide(const char* ascii)
{
    WideText out;
    for (; *ascii; ascii++) out += (WCHAR)(unsigned char)*ascii;
    return out;
}

std::vector<ChildProgram>& ChildPrograms()
{
    // Built on first use, so AddChild works from static initialisers in any source file, whatever
    // their order.
    static std::vector<ChildProgram> children;
    return children;
}

bool AddChild(const char* name, int (*main)())
{
    ChildPrograms().push_back(ChildProgram{name, main});
    return true;
}

bool StartChild(const char* name, PROCESS_INFORMATION* child)
{
    std::string app, command;
    ChildCommand(name, &app, &command);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    return CreateProcessA(app.c_str(), &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, child) != 0;
}
