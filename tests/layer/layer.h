/* The host layer's own rows: Windows' rules as the programs built on the
   layer rely on them, written on plain Win32 calls. The same source builds
   into kff_layer_tests on the layer (one ctest test per row, each in a
   process of its own, its world fresh) and into check_layer.exe under Wine
   (each row in a process of its own there too), so a rule the layer models
   wrongly fails where the real thing passes.

   A row says where it runs (rows.h: BOTH, HOST_ONLY("why"),
   WINE_ONLY("why")). A check that one platform is known to fail, because it
   differs there from what Windows does, carries a mark (DIFFERS and
   TODO below), as Wine's own tests mark todo_wine; docs/host-layer.md lists
   the marks, generated from them. Expected values are written in the rows,
   never taken from the layer. */
#ifndef TESTS_LAYER_LAYER_H
#define TESTS_LAYER_LAYER_H

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#else
#include "host/win32.h"
#endif

#include "tests/scenarios/rows.h"

/* ---- known differences --------------------------------------------------- */

/* Where a platform differs from what Windows does or documents: on the
   layer (the check fails there by design, for the reason given) or under
   Wine (the layer follows Windows there). Declared once at file scope, so
   that the list is known without running a row:
       DIFFERS(BusyCodeTakesNoTime, PLATFORM_HOST, "why");
   and used on the checks it is about:
       TODO(BusyCodeTakesNoTime) Check(...);
   On the platform named, a failing check inside reports as TODO, and one
   that passes is a failure: the mark is out of date. Elsewhere the checks
   are plain. */
struct Difference {
    const char* name;
    int on; /* PLATFORM_HOST or PLATFORM_WINE */
    const char* why;
    const char* file;
};
std::vector<const Difference*>& Differences();
bool AddDifference(const Difference* d);
#define DIFFERS(Name, on, why)                                                                                         \
    static const Difference Name = {#Name, on, why, __FILE__};                                                         \
    static const bool Name##Added = AddDifference(&Name)

class Todo {
public:
    explicit Todo(const Difference& d);
    ~Todo();
    bool Once() { return !ran_ && (ran_ = true); }
    Todo(const Todo&) = delete;
    Todo& operator=(const Todo&) = delete;

private:
    const Difference& d_;
    Todo* outer_;
    int outerTaken_;
    bool ran_ = false;
};
#define TODO(d) for (Todo todo_##d(d); todo_##d.Once();)

/* For each program's Failure: true when a TODO in force here takes the
   failure (it has been reported as TODO then). */
bool TakenByTodo(const std::string& what, const std::string& expected, const std::string& actual);
/* Failures reported so far (not counting those a TODO took). */
int Failures();
void CountFailure();
/* The markdown list of the marks and of the rows that run on one platform,
   for docs/host-layer.md. */
std::string MarksPage();

/* ---- what each program provides ------------------------------------------ */

/* Polls until condition holds; false once ms of the platform's time have
   passed first. On the layer's exact clock it looks at every change, at the
   moment it is made, and a last time once the world has settled at ms. */
bool WaitFor(const std::function<bool()>& condition, DWORD ms);

typedef std::basic_string<WCHAR> WideText;
WideText Wide(const char* ascii);
/* A folder of the row's own, empty at first and removed with what is in it
   when the row ends; its wide path, ending in the path separator. */
WideText ScratchFolder();
extern const WCHAR PATH_SEPARATOR;
/* The names in a folder, "." and ".." left out, in code page 932. */
std::vector<std::string> FilesIn(const WideText& folder);

/* A program of the row's, started as another process: CHILD(Name) { ... }
   defines what it does and returns its exit code. ChildCommand gives the
   application and command line that CreateProcessA starts it with. */
struct ChildProgram {
    const char* name;
    int (*main)();
};
std::vector<ChildProgram>& ChildPrograms();
bool AddChild(const char* name, int (*main)());
#define CHILD(Name)                                                                                                    \
    static int Child_##Name();                                                                                         \
    static const bool Child_##Name##Added = AddChild(#Name, Child_##Name);                                             \
    static int Child_##Name()
void ChildCommand(const char* name, std::string* application, std::string* commandLine);
/* The child started so, as CreateProcessA reports it; false when it wasn't. */
bool StartChild(const char* name, PROCESS_INFORMATION* child);
/* The child started from a copy of this program in folder (created by the
   row); its exit code, or -1 when it could not be started. */
int RunChildIn(const WideText& folder, const char* name);

/* ---- the layer's test controls, for the rows marked HOST_ONLY -------------- */

/* Each does nothing and answers false or nothing under Wine, where no row
   that needs it runs. */
bool StartRecording();
std::vector<std::string> StopRecording();
bool WaitsInQueue(HWND window); /* the window's thread waits in GetMessageA */
int OpenRegistryKeys();
double ExactNow(); /* the exact clock's milliseconds, unrounded */
bool FailRegCreateKey(bool on);
bool ResetWorld(); /* ends every thread and window, clears the registry */
/* Runs main as a program whose module holds the compiled resources (the
   bytes of a .res file); what main returned, or -1 when it didn't return.
   A row runs one program at most, as every host process. */
typedef int(WINAPI* ProgramEntry)(HINSTANCE, HINSTANCE, LPSTR, int);
int RunProgramWithResources(const std::vector<unsigned char>& resources, ProgramEntry main);

/* ---- on both ------------------------------------------------------------- */

/* Runs main with the instance of a module whose resources are those of
   tests/layer/rows.rc: under Wine check_layer.exe's own, entered on this
   thread; on the host a program of those resources, as RunProgramWithResources
   runs it. What main returned, or -1. */
int RunWithTheRowsResources(ProgramEntry main);

/* ---- helpers of the rows ------------------------------------------------- */

/* Registers cls once with proc (or DefWindowProcA) and makes a top-level
   popup window of it on the calling thread, hidden unless style says. */
HWND MakeWindow(const char* cls, WNDPROC proc = nullptr, const char* title = "", DWORD style = 0);
/* GetMessageA and DispatchMessageA until WM_QUIT. */
void Pump();

/* A thread of its own with one window, which it then keeps as body says
   (a null body pumps until WM_QUIT). The row sets release to let a thread
   go that body holds, and EndWindowThread ends it. */
struct WindowThread {
    const char* cls = "LayerRows.Owner";
    WNDPROC proc = nullptr;
    DWORD style = 0;
    void (*body)(WindowThread*) = nullptr;
    void* data = nullptr;
    std::atomic<bool> release{false};
    std::atomic<HWND> window{nullptr};
    HANDLE thread = nullptr;
    DWORD tid = 0;
};
bool StartWindowThread(WindowThread* t);
/* Lets it go, posts WM_QUIT and waits for the thread's end; false when it
   didn't end within the guard. */
bool EndWindowThread(WindowThread* t);

/* A file's bytes through the wide file calls: written whole (created or
   replaced), and read whole ("" and false when it can't be opened). */
bool PutFile(const WideText& path, const std::string& bytes);
std::string FileBytes(const WideText& path, bool* opened = nullptr);
/* A wide text in the ANSI code page, as WideCharToMultiByte gives it. */
std::string Ansi(const WideText& text);

/* Text for the checks. */
std::string Hex(DWORD value);
std::string HexBytes(const std::string& bytes); /* "41 42 8C C2" */

#endif
