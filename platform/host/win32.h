/* The Win32 surface of the host layer: the types, constants and calls that the
   programs built on it use, with the values and semantics of Windows. Every
   call declared here has its definition in win32/ beside it; where a
   definition is simpler than Windows, it says so there. Test controls live in
   testctl.h, not here. */
#ifndef PLATFORM_HOST_WIN32_H
#define PLATFORM_HOST_WIN32_H

#include <cmath>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

/* ---- basic types ------------------------------------------------------- */

#define WINAPI
#define CALLBACK

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
/* Fixed at 32 bits, as on Windows, since unsigned long is 64 bits wide on many hosts and would
   change record sizes and the wrap of tick counts. */
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef char CHAR;
typedef CHAR* LPSTR;
/* UTF-16 units, as on Windows; the host has no L"" literals of that width. */
typedef char16_t WCHAR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef BOOL* LPBOOL;
typedef const CHAR* LPCSTR;
typedef BYTE* LPBYTE;
typedef DWORD* LPDWORD;
typedef void* LPVOID;
typedef void* PVOID;
typedef const void* LPCVOID;
/* Wide enough for a pointer: RunOnWindowThread passes its function in a WPARAM and the argument in
   an LPARAM. */
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef LONG LSTATUS;
typedef WORD ATOM;
typedef DWORD COLORREF;

/* Handles are small numbers in one table of the layer, cast to pointer types,
   so a stale handle is only a number and fits a 32-bit window long. */
struct HWND__;
struct HMENU__;
struct HINSTANCE__;
struct HICON__;
struct HKEY__;
struct HDC__;
struct HGDIOBJ__;
typedef HWND__* HWND;
typedef HMENU__* HMENU;
typedef HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HICON__* HICON;
typedef HICON HCURSOR;
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef HDC__* HDC;
typedef HGDIOBJ__* HGDIOBJ;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
typedef HGDIOBJ HBRUSH;
typedef HGDIOBJ HBITMAP;
typedef void* HANDLE;
typedef LONG REGSAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define MAX_PATH 260
/* CreateFileW reports failure on Windows with this value, while calls such as OpenProcess and
   CreateMutexA return null; testing for the wrong one takes a failure for a handle. */
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

/* The result is unsigned: a packed -1 comes back as 65535, so a coordinate that may be negative
   needs a further cast to short. */
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
/* Each half is cut to 16 bits before they are joined, so a negative low half can't spill into the
   high one: MAKELONG(-1, 2) is 0x0002FFFF. The DWORD cast keeps the shift unsigned for high halves
   from 0x8000 up. */
#define MAKELONG(a, b)                                                                                                 \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
/* The step through DWORD stops sign extension where WPARAM has 64 bits: MAKEWPARAM(0, 0x8000)
   stays 0x80000000 instead of gaining 32 set bits above. */
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCEW(i) ((LPWSTR)((ULONG_PTR)((WORD)(i))))
/* Tells a resource number from a name's address by the bits above the low 16: 32512 shifted right
   by 16 is 0. Null counts as a number too, and a number must not be read as a string. */
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
/* Red sits in the lowest byte, the reverse of the usual web notation: RGB(255, 128, 0) is
   0x000080FF. Each part is cut to a byte, so 256 becomes 0. */
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))

struct RECT {
    LONG left, top, right, bottom;
};
typedef RECT* LPRECT;
struct POINT {
    LONG x, y;
};
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
typedef MSG* LPMSG;
/* Two halves of one 64-bit count: join them as high * 2^32 + low in a 64-bit type. The record may
   be aligned to four bytes only, so casting its address to a 64-bit pointer isn't portable. */
struct FILETIME {
    DWORD dwLowDateTime, dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
/* QuadPart and u overlay the same bytes. LowPart matches the low half only on a little-endian
   host, where 2^32 + 5 reads as HighPart 1 and LowPart 5. */
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    long long QuadPart;
};

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND, LPARAM);
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct GUITHREADINFO {
    DWORD cbSize;
    DWORD flags;
    HWND hwndActive;
    HWND hwndFocus;
    HWND hwndCapture;
    HWND hwndMenuOwner;
    HWND hwndMoveSize;
    HWND hwndCaret;
    RECT rcCaret;
};
#define GUI_INMOVESIZE 0x00000002
#define GUI_INMENUMODE 0x00000004
#define GUI_SYSTEMMENUMODE 0x00000008
#define GUI_INMOVESIZE 0x00000002

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};

/* Member order as Windows has it. On 32-bit Windows the record is 48 bytes and
   44 without hbmpItem; the host reads members as far as cbSize reaches in that
   32-bit layout. */
struct MENUITEMINFOA {
    /* Eleven four-byte members come before hbmpItem in the 32-bit layout, hence 44 and 48. On a
       64-bit host sizeof gives 80 because of wider pointers and padding, so cbSize can't be
       compared with this struct's own offsets. */
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOA* LPMENUITEMINFOA;
typedef const MENUITEMINFOA* LPCMENUITEMINFOA;
/* The same record with a UTF-16 text; cch counts its units. */
struct MENUITEMINFOW {
    UINT cbSize;
    UINT fMask;
    UINT fType;
    UINT fState;
    UINT wID;
    HMENU hSubMenu;
    HBITMAP hbmpChecked;
    HBITMAP hbmpUnchecked;
    ULONG_PTR dwItemData;
    LPWSTR dwTypeData;
    UINT cch;
    HBITMAP hbmpItem;
};
typedef MENUITEMINFOW* LPMENUITEMINFOW;
typedef const MENUITEMINFOW* LPCMENUITEMINFOW;

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct STARTUPINFOA {
    DWORD cb;
    LPSTR lpReserved;
    LPSTR lpDesktop;
    LPSTR lpTitle;
    DWORD dwX, dwY, dwXSize, dwYSize;
    DWORD dwXCountChars, dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    LPBYTE lpReserved2;
    HANDLE hStdInput, hStdOutput, hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;

/* After a successful CreateProcessA the caller owns both handles and closes each with CloseHandle,
   which doesn't end the process. The two ids are plain numbers and need no closing. */
struct PROCESS_INFORMATION {
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

/* The layer's own lock object; InitializeCriticalSection allocates it, and a use
   after DeleteCriticalSection aborts the test that made it. */
struct CRITICAL_SECTION {
    void* impl;
    DWORD magic;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};

/* A dialog template in memory: the bytes of a DIALOGEX record. */
struct DLGTEMPLATE;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;
typedef const DLGTEMPLATE* LPCDLGTEMPLATEW;

/* ---- messages ---------------------------------------------------------- */

#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUERYENDSESSION 0x0011
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_ENDSESSION 0x0016
#define WM_CANCELMODE 0x001F
#define WM_SETICON 0x0080
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_LBUTTONUP 0x0202
#define WM_ENTERSIZEMOVE 0x0231
#define WM_EXITSIZEMOVE 0x0232
#define WM_KEYUP 0x0101
#define WM_INITDIALOG 0x0110
/* wParam holds the item's id in its low word and the notification code in its high word:
   PressEscape posts id 2 with code 0, so wParam is 2 and lParam is 0. */
#define WM_COMMAND 0x0111
/* Windows uses the low four bits of wParam itself, so mask with 0xFFF0 before comparing with an
   SC_ value: 0xF012 becomes 0xF010, SC_MOVE. */
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_HSCROLL 0x0114
#define WM_VSCROLL 0x0115
#define WM_INITMENU 0x0116
#define WM_INITMENUPOPUP 0x0117
#define WM_ENTERMENULOOP 0x0211
#define WM_EXITMENULOOP 0x0212
#define WM_USER 0x0400
#define WM_APP 0x8000

#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_CLICK 0x00F5
#define BST_UNCHECKED 0
#define BST_CHECKED 1
#define BN_CLICKED 0

#define TBM_GETPOS (WM_USER + 0)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)

/* These arrive in the low word of a scroll message. The high word carries a position only for the
   two thumb codes; for the others ask the trackbar with TBM_GETPOS. */
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

#define SB_LINEUP 0
#define SB_LINEDOWN 1
#define SB_PAGEUP 2
#define SB_PAGEDOWN 3
#define SB_THUMBPOSITION 4
#define SB_THUMBTRACK 5
#define SB_TOP 6
#define SB_BOTTOM 7
#define SB_ENDSCROLL 8

#define ICON_BIG 1

#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120

#define VK_ESCAPE 0x1B
#define VK_RETURN 0x0D
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28

#define IDOK 1
#define IDCANCEL 2

/* ---- styles ------------------------------------------------------------ */

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
/* Two bits, 0x00800000 and 0x00400000, so a window has a caption only when both are set: compare
   style & WS_CAPTION with WS_CAPTION instead of testing for nonzero. */
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CONTROLPARENT 0x00010000L
#define WS_EX_STATICEDGE 0x00020000L

#define DS_SETFONT 0x40L
#define DS_3DLOOK 0x04L

#define BS_PUSHBUTTON 0x00000000L
#define BS_DEFPUSHBUTTON 0x00000001L
#define BS_AUTOCHECKBOX 0x00000003L
/* The button type is a number in these four bits, not a set of flags. BS_AUTOCHECKBOX, 3, contains
   the bit of BS_DEFPUSHBUTTON, 1, so mask first and compare for equality. */
#define BS_TYPEMASK 0x0000000FL
#define SS_LEFT 0x00000000L
#define SS_CENTER 0x00000001L
#define SS_CENTERIMAGE 0x00000200L
#define SBS_VERT 0x0001L
#define TBS_HORZ 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010

#define GWL_HINSTANCE (-6)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)

#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_TOP ((HWND)0)
/* SetWindowPos */
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_ASYNCWINDOWPOS 0x4000

#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_MINIMIZE 6
#define SW_RESTORE 9

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1

#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_STRING 0x00000000L
#define MF_POPUP 0x00000010L
#define MF_SEPARATOR 0x00000800L
#define MFT_STRING MF_STRING
#define MFT_SEPARATOR MF_SEPARATOR
#define MIIM_STATE 0x00000001
#define MIIM_ID 0x00000002
#define MIIM_SUBMENU 0x00000004
#define MIIM_TYPE 0x00000010
#define MIIM_DATA 0x00000020
#define MIIM_STRING 0x00000040
#define MIIM_FTYPE 0x00000100

#define PM_REMOVE 0x0001

#define SMTO_NORMAL 0x0000
#define SMTO_ABORTIFHUNG 0x0002

#define NULL_PEN 8
#define TRANSPARENT 1
#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define ICC_BAR_CLASSES 0x00000004

/* ---- kernel, registry -------------------------------------------------- */

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
/* The wait succeeded and the caller now owns the mutex, but its last owner ended without releasing
   it: release it as usual, and expect that the data it guards may be half changed. */
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
/* An ordinary exit code may have this value too, so a thread that returned 259 looks alive; a wait
   with timeout 0 tells for sure. */
#define STILL_ACTIVE 259

#define SYNCHRONIZE 0x00100000L
#define MUTEX_MODIFY_STATE 0x0001
#define PROCESS_TERMINATE 0x0001
#define PROCESS_QUERY_INFORMATION 0x0400
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000
#define PROCESS_ALL_ACCESS 0x1F0FFF

#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INVALID_NAME 123L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_TIMEOUT 1460L

/* The LONG cast sign-extends the value on a 64-bit host to 0xFFFFFFFF80000001, so it doesn't equal
   a handle built from an unsigned 0x80000001. It is predefined and needs no RegCloseKey. */
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_READ 0x20019
#define KEY_ALL_ACCESS 0xF003F
#define REG_OPTION_NON_VOLATILE 0x00000000L
#define REG_CREATED_NEW_KEY 0x00000001L
#define REG_OPENED_EXISTING_KEY 0x00000002L
#define REG_NONE 0
/* The stored size normally counts the terminating zero, but nothing enforces it: SetRegistryValue
   stores exactly the bytes given, so a reader must terminate the text itself. */
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97
typedef UINT MMRESULT;

/* ---- calls ------------------------------------------------------------- */

/* dialogs, windows, messages */
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
/* The same dialogs made Unicode: their windows keep the template's UTF-16
   texts, where the A calls' ANSI dialogs get them through the ANSI code page. */
INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM param);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
/* The dialog ends only after its dialog procedure returns; result becomes the return value of the
   DialogBox call that is waiting. */
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
/* Blocks until the window's thread has handled the message, so a caller holding a lock that the
   window procedure also takes stops both threads for good. */
LRESULT SendMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
/* Returns 0 on failure or timeout; the message's own result comes only through result. After a
   timeout the receiver may still be at work on the message, so what the parameters point to must
   outlive the call. */
LRESULT SendMessageTimeoutA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
BOOL PostMessageA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
/* 0 means WM_QUIT and, on Windows, -1 an error, so a loop that runs while the result is nonzero
   goes on after a failure; test for greater than 0. */
BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last);
BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageA(const MSG* msg);
BOOL InSendMessage(void);
LRESULT DefWindowProcA(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
ATOM RegisterClassA(const WNDCLASSA* wc);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                     HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
LONG GetWindowLongA(HWND window, int index);
LONG SetWindowLongA(HWND window, int index, LONG value);
int GetWindowTextA(HWND window, LPSTR buffer, int size);
BOOL SetWindowTextA(HWND window, LPCSTR text);
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
BOOL SetWindowTextW(HWND window, LPCWSTR text);
/* Whether the window takes its messages in UTF-16: made by a W call. */
BOOL IsWindowUnicode(HWND window);
int GetClassNameA(HWND window, LPSTR buffer, int size);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
/* From one window's client area to another's; null is the screen. */
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
HWND GetDesktopWindow(void);
int GetSystemMetrics(int index);
HWND GetParent(HWND window);
BOOL ShowWindow(HWND window, int show);
BOOL IsIconic(HWND window);
struct WINDOWPLACEMENT {
    UINT length;
    UINT flags;
    UINT showCmd;
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
#define MONITOR_DEFAULTTONEAREST 2
HMONITOR MonitorFromWindow(HWND window, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO* info);
#define SPI_SETWORKAREA 0x002F
#define SPI_GETWORKAREA 0x0030
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);
HWND FindWindowA(LPCSTR className, LPCSTR title);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR title);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/* A window's timer; one with a procedure of its own is not offered (0). */
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
int wsprintfA(LPSTR buffer, LPCSTR format, ...);
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

/* menus */
HMENU GetSystemMenu(HWND window, BOOL revert);
HMENU CreatePopupMenu(void);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
HMENU GetSubMenu(HMENU menu, int position);
/* A missing item gives (UINT)-1 on Windows, which has the bits of MF_GRAYED and MF_DISABLED set,
   so compare with it before testing flags. */
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info);
BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info);
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);
BOOL DrawMenuBar(HWND window);
/* Of the thread's state, only whether it is in a menu's loop and for which window. */
BOOL GetGUIThreadInfo(DWORD threadId, GUITHREADINFO* info);

/* painting; the host draws nothing and only keeps the calls' contracts */
HDC BeginPaint(HWND window, PAINTSTRUCT* ps);
BOOL EndPaint(HWND window, const PAINTSTRUCT* ps);
HBRUSH CreateSolidBrush(COLORREF colour);
HGDIOBJ GetStockObject(int index);
/* Returns the object selected before; keep it and select it again before deleting the new one,
   since a brush in use must not be deleted. */
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int SetBkMode(HDC dc, int mode);
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);

/* kernel */
void InitializeCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
BOOL GetPrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file);
BOOL WritePrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file);
BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file);
HMODULE GetModuleHandleA(LPCSTR name);

/* files by their wide paths */
#define GENERIC_READ 0x80000000L
#define GENERIC_WRITE 0x40000000L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
/* Has all 32 bits set, FILE_ATTRIBUTE_DIRECTORY included, so rule out this value before testing a
   bit, or a missing path passes for a folder. */
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
typedef struct OVERLAPPED OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);
DWORD GetFileAttributesW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes);
#define CP_ACP 0
#define WC_NO_BEST_FIT_CHARS 0x00000400
/* An outLength of 0 only asks for the size needed. A length of -1 converts up to and including the
   terminating zero, a given length adds none: "abc" takes 4 units with -1 and 3 with 3. */
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outLength);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outLength,
                        LPCSTR defaultChar, LPBOOL usedDefault);
BOOL IsDBCSLeadByte(BYTE c);
/* Steps over both bytes of a double-byte character. In code page 932 the second byte can equal a
   backslash, so a search that goes byte by byte finds false separators in a path. */
LPSTR CharNextA(LPCSTR text);
int lstrcmpA(LPCSTR a, LPCSTR b);
int lstrlenA(LPCSTR s);
LPSTR lstrcatA(LPSTR dest, LPCSTR src);
/* size counts the terminating zero: with size 4, "abcdef" is copied as "abc". The cut is made by
   bytes and can split a double-byte character. */
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int size);
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                    LPCSTR currentDirectory, LPSTARTUPINFOA startup, LPPROCESS_INFORMATION info);
HANDLE OpenProcess(DWORD access, BOOL inherit, DWORD processId);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD code);
/* psapi */
DWORD GetProcessImageFileNameW(HANDLE process, LPWSTR name, DWORD size);
void ExitProcess(UINT exitCode);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, LPDWORD threadId);
void ExitThread(DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
/* An existing mutex of that name still gives a valid handle, with GetLastError at
   ERROR_ALREADY_EXISTS; initialOwner is then ignored, so the caller must wait for ownership. */
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);
BOOL ReleaseMutex(HANDLE mutex);
BOOL CloseHandle(HANDLE handle);
void Sleep(DWORD ms);
/* On the exact clock a loop that only polls this never sees time pass; it needs a Sleep or another
   blocking call. The count wraps at 2^32, so compare by unsigned subtraction: 5 - 4294967291 gives
   10. */
DWORD GetTickCount(void);
/* The calendar: UTC in 100 ns units since 1601, as time's seconds are since 1970. */
void GetSystemTimeAsFileTime(LPFILETIME out);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
DWORD GetCurrentProcessId(void);
DWORD GetCurrentThreadId(void);
DWORD GetLastError(void);
void SetLastError(DWORD error);

/* registry */
LSTATUS RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES attributes, PHKEY result, LPDWORD disposition);
LSTATUS RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
/* size goes in as the buffer's capacity and comes back as the data's length. A null data asks for
   the length alone; a buffer too small gives ERROR_MORE_DATA. */
LSTATUS RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
/* nameSize and dataSize are overwritten by each call, so set them to the full capacities again
   before the next index. ERROR_NO_MORE_ITEMS ends the walk from 0 up. */
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD dataSize);
LSTATUS RegCloseKey(HKEY key);
/* A key without subkeys, and its values. */
LSTATUS RegDeleteKeyA(HKEY parent, LPCSTR subKey);

/* timer resolution (winmm) */
MMRESULT timeBeginPeriod(UINT periodMs);
/* Takes the same period as the timeBeginPeriod it undoes, once for each; TimerPeriodRequests lists
   the pairs, as +1 and -1 for a period of 1. */
MMRESULT timeEndPeriod(UINT periodMs);

/* The C runtime's time and clock as the program sees them: both run on the
   layer's clock, exact for the tests. clock counts milliseconds since the
   simulated program start, as the Windows C runtime's clock does. */
time_t HostTime(time_t* out);
clock_t HostClock(void);
/* The ctime header has to come before these macros, or its own declaration of time would be
   rewritten. The macros replace a name only where a parenthesis follows, so MSG's member time is
   untouched, but std::time(0) turns into std::HostTime(0) and doesn't compile. */
#define time(out) HostTime(out)
#define clock() HostClock()

#endif
