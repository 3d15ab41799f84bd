/* Entry of the probe build: a hook that reads the platform's system menu
   before the start-up sequence reworks it and a thread that reports the
   dialog's menu and buttons when asked, then the tool's own entry. */
#include "app/app.h"
#include "dialog/dialog.h"
#include "pet/worker.h"
#include "res/resource.h"
#include "tools/wine/probe/probe.h"

/* The tool's WinMain, built into the probe under this name (with the C
   linkage the Windows headers give WinMain). */
extern "C" int WINAPI ToolWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show);

static ProbeReport* Report;

static void ReadItem(HMENU menu, int position, ProbeItem* out)
{
    ZeroMemory(out, sizeof(*out));
    out->itemId = GetMenuItemID(menu, position);
    out->menuState = GetMenuState(menu, (UINT)position, MF_BYPOSITION);
    MENUITEMINFOW info;
    ZeroMemory(&info, sizeof(info));
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
    info.dwTypeData = out->text;
    info.cch = PROBE_TEXT_SIZE - 1;
    if (GetMenuItemInfoW(menu, (UINT)position, TRUE, &info)) {
        out->wID = info.wID;
        out->fType = info.fType;
        out->fState = info.fState;
        out->hasSubmenu = info.hSubMenu != NULL;
    }
    out->text[PROBE_TEXT_SIZE - 1] = 0;
}

static void ReadMenu(HMENU menu, ProbeMenu* out)
{
    ZeroMemory(out, sizeof(*out));
    if (menu == NULL) return;
    out->valid = 1;
    out->count = GetMenuItemCount(menu);
    for (int i = 0; i < out->count && i < PROBE_MAX_ITEMS; i++) ReadItem(menu, i, &out->items[i]);
}

static void Refresh(void)
{
    HWND dialog = GetMainDialog();
    Report->dialog = (DWORD)(ULONG_PTR)dialog;
    Report->running = IsFastForwardRunning() ? 1 : 0;
    Report->startStyle = (DWORD)GetWindowLongA(GetDlgItem(dialog, IDC_START), GWL_STYLE);
    Report->stopStyle = (DWORD)GetWindowLongA(GetDlgItem(dialog, IDC_STOP), GWL_STYLE);
    HMENU menu = dialog != NULL ? GetSystemMenu(dialog, FALSE) : NULL;
    ReadMenu(menu, &Report->systemMenu);
    Report->popupPosition = -1;
    ZeroMemory(&Report->popup, sizeof(Report->popup));
    for (int i = 0; menu != NULL && i < GetMenuItemCount(menu); i++) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub != NULL) {
            Report->popupPosition = i;
            ReadMenu(sub, &Report->popup);
            break;
        }
    }
    InterlockedIncrement(&Report->refreshes);
}

static void CountRunCommand(UINT msg, WPARAM wParam)
{
    if (msg == WM_SYSCOMMAND && (LOWORD(wParam) == IDC_START || LOWORD(wParam) == IDC_STOP))
        InterlockedIncrement(&Report->runCommands);
}

/* Runs before the dialog procedure sees each sent message: WM_INITDIALOG is
   the last moment at which the menu is still the platform's. The worker's
   questions about the restart box come this way too. */
static LRESULT CALLBACK BeforeDialogProc(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT* sent = (const CWPSTRUCT*)lParam;
    if (code == HC_ACTION && sent->message == WM_INITDIALOG && !Report->platformMenu.valid)
        ReadMenu(GetSystemMenu(sent->hwnd, FALSE), &Report->platformMenu);
    if (code == HC_ACTION) CountRunCommand(sent->message, sent->wParam);
    if (code == HC_ACTION && sent->message == BM_GETCHECK && GetDlgCtrlID(sent->hwnd) == IDC_RESTART_CHECK)
        InterlockedIncrement(&Report->boxQuestions);
    return CallNextHookEx(NULL, code, wParam, lParam);
}

/* Sees every message the dialog thread's loop takes from its queue. */
static LRESULT CALLBACK OnQueueMessage(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* taken = (const MSG*)lParam;
    if (code == HC_ACTION && wParam == PM_REMOVE) CountRunCommand(taken->message, taken->wParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && taken->message == WM_NULL && taken->wParam == PROBE_MARKER)
        InterlockedExchange(&Report->markerSeen, (LONG)taken->lParam);
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static LRESULT CALLBACK ProbeWindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == PROBE_MSG_REFRESH) {
        Refresh();
        return 1;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

static DWORD WINAPI ProbeThread(void* instance)
{
    WNDCLASSA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.lpfnWndProc = ProbeWindowProc;
    wc.hInstance = (HINSTANCE)instance;
    wc.lpszClassName = PROBE_WINDOW_CLASS;
    RegisterClassA(&wc);
    /* Hidden, and of a class no one else looks for. */
    CreateWindowExA(0, PROBE_WINDOW_CLASS, "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, (HINSTANCE)instance, NULL);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    HANDLE mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(ProbeReport), PROBE_REPORT_NAME);
    Report = mapping != NULL ? (ProbeReport*)MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(ProbeReport)) : NULL;
    if (Report == NULL) return 3;
    ZeroMemory(Report, sizeof(*Report));
    SetWindowsHookExA(WH_CALLWNDPROC, BeforeDialogProc, NULL, GetCurrentThreadId());
    SetWindowsHookExA(WH_GETMESSAGE, OnQueueMessage, NULL, GetCurrentThreadId());
    HANDLE thread = CreateThread(NULL, 0, ProbeThread, instance, 0, NULL);
    if (thread != NULL) CloseHandle(thread);

    return ToolWinMain(instance, previous, commandLine, show);
}
