/* The stand-in pet's window and animation. */
#include <string.h>

#include "tools/kelopet/kelopet.h"

/* One instance's state. On the host layer several instances share one address
   space, each on a thread of its own; on Windows each has its own process. So
   the state is per thread, which is per instance in both. */
struct KeloPet {
    DWORD paintCount;
    DWORD steps;
    DWORD paintDelayMs;
    DWORD hangInPaint;
    DWORD ignoreExit;
    HBRUSH sky;
    HBRUSH body;
    HBRUSH eye;
    long long started, perSecond;          /* QueryPerformanceCounter's */
    DWORD paintTimes[KELOPET_PAINT_TIMES]; /* of sent paint n at n % KELOPET_PAINT_TIMES */
};

static thread_local KeloPet Pet;

/* The body's lift above its resting place, frame by frame: one hop. */
static const int HOP[] = {0, 5, 9, 12, 13, 12, 9, 5};
#define HOP_FRAMES ((int)(sizeof HOP / sizeof HOP[0]))

static DWORD ReadOption(HKEY key, const char* name)
{
    DWORD value = 0;
    DWORD type = REG_NONE;
    DWORD size = sizeof value;
    if (RegQueryValueExA(key, name, NULL, &type, (LPBYTE)&value, &size) != ERROR_SUCCESS) return 0;
    if (type != REG_DWORD || size != sizeof value) return 0;
    return value;
}

/* Sets one mark (a DWORD 1 under the options key) for whoever watches. */
static void SetMark(const char* name)
{
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY, 0, NULL, 0, KEY_SET_VALUE, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return;
    DWORD one = 1;
    RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE*)&one, sizeof one);
    RegCloseKey(key);
}

/* Counts this start for whoever watches (KELOPET_START_MARK_PREFIX). */
static void MarkStarted(void)
{
    char name[48];
    wsprintfA(name, "%s%lu.%lu", KELOPET_START_MARK_PREFIX, (unsigned long)GetCurrentProcessId(),
              (unsigned long)GetTickCount());
    SetMark(name);
}

static void ReadOptions(DWORD* showDelayMs)
{
    HKEY key = NULL;
    *showDelayMs = 0;
    MarkStarted();
    if (RegOpenKeyExA(HKEY_CURRENT_USER, KELOPET_OPTIONS_KEY, 0, KEY_QUERY_VALUE | KEY_SET_VALUE, &key) !=
        ERROR_SUCCESS)
        return;
    /* A mark left by an ended process of the same id is not this one's. */
    char mark[32];
    KeloPetHungMarkName(GetCurrentProcessId(), mark);
    DWORD zero = 0;
    if (ReadOption(key, mark)) RegSetValueExA(key, mark, 0, REG_DWORD, (const BYTE*)&zero, sizeof zero);
    *showDelayMs = ReadOption(key, KELOPET_SHOW_DELAY_MS);
    Pet.paintDelayMs = ReadOption(key, KELOPET_PAINT_DELAY_MS);
    Pet.hangInPaint = ReadOption(key, KELOPET_HANG_IN_PAINT);
    Pet.ignoreExit = ReadOption(key, KELOPET_IGNORE_EXIT);
    RegCloseKey(key);
}

/* Tells whoever watches that this instance is hung from now on. */
static void MarkHung(void)
{
    char name[32];
    KeloPetHungMarkName(GetCurrentProcessId(), name);
    SetMark(name);
}

static void DrawPet(HDC dc)
{
    RECT all = {0, 0, KELOPET_WINDOW_SIZE, KELOPET_WINDOW_SIZE};
    FillRect(dc, &all, Pet.sky);
    int lift = HOP[Pet.steps % HOP_FRAMES];
    int top = 50 - lift;
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, Pet.body);
    Ellipse(dc, 30, top, 90, top + 50);
    SelectObject(dc, Pet.eye);
    Ellipse(dc, 44, top + 14, 52, top + 24);
    Ellipse(dc, 68, top + 14, 76, top + 24);
    char text[32];
    int length = wsprintfA(text, "%lu", (unsigned long)Pet.steps);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 4, 4, text, length);
}

static DWORD MicrosecondsSinceStart(void)
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (DWORD)((now.QuadPart - Pet.started) * 1000000 / Pet.perSecond);
}

/* The moment of sent paint n, while it is among the last ones kept. */
static DWORD PaintTime(WPARAM n)
{
    if (n == 0 || n > Pet.paintCount || Pet.paintCount - n >= KELOPET_PAINT_TIMES) return 0;
    return Pet.paintTimes[n % KELOPET_PAINT_TIMES];
}

/* Every WM_PAINT is one step, whoever asked for it; only the ones sent from
   another thread count as the fast-forward's paints. The whole window is
   invalidated first so that a sent paint, which finds nothing invalid, still
   draws the new frame. */
static void OnPaint(HWND window)
{
    if (InSendMessage()) {
        ++Pet.paintCount;
        Pet.paintTimes[Pet.paintCount % KELOPET_PAINT_TIMES] = MicrosecondsSinceStart();
    }
    ++Pet.steps;
    if (Pet.hangInPaint) {
        MarkHung();
        /* A loop of short sleeps rather than one long one, so that the host
           layer can end the thread when the process is terminated. */
        for (;;) Sleep(100);
    }
    if (Pet.paintDelayMs) Sleep(Pet.paintDelayMs);
    InvalidateRect(window, NULL, FALSE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    DrawPet(dc);
    EndPaint(window, &ps);
}

static LRESULT CALLBACK KeloPetProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_PAINT: OnPaint(window); return 0;
    case WM_TIMER: InvalidateRect(window, NULL, FALSE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == KELOPET_CMD_EXIT && !Pet.ignoreExit) ExitProcess(0);
        return 0;
    case KELOPET_MSG_PAINT_COUNT: return (LRESULT)Pet.paintCount;
    case KELOPET_MSG_STEP_COUNT: return (LRESULT)Pet.steps;
    case KELOPET_MSG_PAINT_TIME: return (LRESULT)PaintTime(wParam);
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

int KeloPetMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;
    memset(&Pet, 0, sizeof Pet);
    LARGE_INTEGER counter;
    QueryPerformanceFrequency(&counter);
    Pet.perSecond = counter.QuadPart;
    QueryPerformanceCounter(&counter);
    Pet.started = counter.QuadPart;
    DWORD showDelayMs = 0;
    ReadOptions(&showDelayMs);
    if (showDelayMs) Sleep(showDelayMs);

    Pet.sky = CreateSolidBrush(RGB(200, 230, 255));
    Pet.body = CreateSolidBrush(RGB(120, 200, 90));
    Pet.eye = CreateSolidBrush(RGB(30, 30, 30));

    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = KeloPetProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
    wc.lpszClassName = KELOPET_CLASS;
    RegisterClassA(&wc);

    /* Instances start spread over a small grid; the tool's layout moves them anyway. */
    DWORD slot = GetCurrentProcessId() / 4;
    int x = 40 + (int)(slot % 6) * (KELOPET_WINDOW_SIZE + 10);
    int y = 40 + (int)(slot / 6 % 4) * (KELOPET_WINDOW_SIZE + 10);
    HWND window = CreateWindowExA(WS_EX_TOOLWINDOW, KELOPET_CLASS, KELOPET_TITLE, WS_POPUP | WS_VISIBLE, x, y,
                                  KELOPET_WINDOW_SIZE, KELOPET_WINDOW_SIZE, NULL, NULL, instance, NULL);
    if (!window) return 1;

    SetTimer(window, 1, KELOPET_STEP_MS, NULL);

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DeleteObject(Pet.sky);
    DeleteObject(Pet.body);
    DeleteObject(Pet.eye);
    return (int)msg.wParam;
}
