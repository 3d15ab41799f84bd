/* Scenario tables (tests/scenarios/tables/NAME.cpp, named after the
   scenario they hold). Each builds into the host suite (one ctest test per
   row, each in a process of its own) and into its Wine check
   (check_NAME.exe, which starts the real exe afresh for every row).

   A row is either data of a table walked by one function (SCENARIO), or
   code of its own (ROW). Either says where it runs in one way: BOTH, or,
   for a row one platform can't run, why, as Wine's own tests mark
   todo_wine: HOST_ONLY("why") or WINE_ONLY("why"), or
   BOTH_LONG_ON_WINE("why") for a row that takes real minutes there. */
#ifndef TESTS_SCENARIOS_SCENARIO_H
#define TESTS_SCENARIOS_SCENARIO_H

#include <string>
#include <vector>

#include "tests/scenarios/drive.h"
#include "tests/scenarios/rows.h"

/* ---- steps written once on the driving interface, and plain Win32 calls
   that read and move the same from either side --------------------------- */

/* One value stored in the tool's settings file, created as needed; a value
   in it, or fallback when it can't be read. */
void StoreSetting(const char* key, int value);
int Stored(const char* key, int fallback = -12345);
/* The settings file's bytes ("" when it is missing or not a file), and a
   replacement of them; the same for any file by its wide path. */
std::string SettingsBytes();
void WriteSettingsBytes(const std::string& bytes);
std::string BytesAt(const std::basic_string<WCHAR>& path);
void WriteBytesAt(const std::basic_string<WCHAR>& path, const std::string& bytes);
/* A folder where the settings file would be. */
bool MakeSettingsPathAFolder();
bool SettingsPathIsAFolder();
/* The folder the settings file would be in exists. */
bool SettingsFolderExists();
/* Another copy of the tool holds the settings file, stuck: the driving
   side owns the lock that copies of one folder take around their profile
   calls until the row ends. */
bool HoldSettingsLock();
/* A copy ended while it held the settings file: a thread of the driving side
   takes the lock and ends without giving it back, so that the next copy to
   wait for it finds it abandoned. */
bool AbandonSettingsLock();
/* No copy holds the settings file now: the driving side takes the lock at
   once, as a third copy would, and gives it back. */
bool SettingsLockFree();
/* A top-level window of this class and title made by the driving side, kept
   until the row ends: a look-alike of a pet window. */
bool MakeWindow(const char* className, const char* title);
/* What the steps above leave for the row's end; each backend calls it there,
   while the windows still stand. */
void EndScenarioRow();

DWORD Style(int id); /* a control's GWL_STYLE */
/* A text in code page 932, as a Japanese system's A calls give it: '?' for
   a character that code page lacks. */
std::string InCodePage932(const std::u16string& text);
/* A control's text in code page 932 (WideLabel converted). */
std::string Label(int id);
/* PressKey on any control, such as one of a second copy's. */
void PressKeyOn(HWND control, UINT vk);
/* Waits until the input given so far has been handled: two clicks on the
   restart box, each seen to take effect. A click on the box itself is to be
   seen first, or Settle may see it in place of its own. */
bool Settle();
RECT DesktopArea();       /* the desktop window's client rectangle */
std::vector<HWND> Pets(); /* every pet window, in enumeration order */
long Paints(HWND pet);    /* the paints it got from outside; -1 when it doesn't answer */
/* Until the pet has gone a second without a paint: the worker is held, in a
   restart's closing of the pets, say. */
bool PaintsStall(HWND pet, DWORD ms = 60000);
/* One stand-in started by hand, its window up: a run over it holds still
   until stopped. */
bool APetRunsByHand();
/* The pet of this window has entered the hang of the stand-in's HangInPaint
   option, which it marks. */
bool PetHung(HWND pet);
RECT WindowRect(HWND window);
void MoveWindowTo(HWND window, int x, int y, int width, int height);
bool StartPetByHand(); /* one stand-in started as someone other than the tool */
/* A program started from exe as someone other than the tool: its process
   id, 0 when it did not start. Its process is held, and ended should it
   still run, until the row ends. */
DWORD StartByHand(const std::string& exe);
bool ProcessRuns(DWORD pid); /* one StartByHand started */
HWND WindowOf(DWORD pid);    /* its pet window, or null */
void KillPet(HWND pet);      /* its process, at once */

/* ---- the tables' code page ----------------------------------------------- */

/* The ANSI code page of a table's Wine check: 932, unless the table names
   another with ANSI_CODE_PAGE, once. The check names it when asked
   (--describe), tools/wine/run-checks.sh starts it in a locale of that code
   page (en_US.UTF-8 for 1252, zh_CN.UTF-8 for 936), and the check refuses to
   run under another.
   The host ignores it: each row switches the layer (UseAnsiCodePage). */
UINT CheckAnsiCodePage();
bool SetCheckAnsiCodePage(UINT codePage);
#define ANSI_CODE_PAGE(codePage) static const bool AnsiCodePageSet = SetCheckAnsiCodePage(codePage)

/* ---- the dialog's numbers, as any program sees them ------------------------ */

enum {
    ID_DIALOG = 101, /* the template's resource name */
    ID_SPEED_SLIDER = 1001,
    ID_SPEED_LABEL = 1003,
    ID_STOP = 1004,
    ID_START = 1005,
    ID_LAYOUT = 1006,
    ID_COUNT_SPIN = 1007,
    ID_COUNT_LABEL = 1008,
    ID_RESTART_CHECK = 1011,
    ID_MINUTES_LABEL = 1015,
    ID_MINUTES_SPIN = 1016,
    ID_RESTART_COMMAND = 40001, /* what the worker posts for a timed restart */
};

/* ---- texts and keys as the tool shows and stores them (code page 932) ------ */

#define SJIS_KEY_POSITION_X "\x88\xCA\x92\x75\x58"                  /* 位置X */
#define SJIS_KEY_POSITION_Y "\x88\xCA\x92\x75\x59"                  /* 位置Y */
#define SJIS_KEY_RESTART_MINUTES "\x8B\x4E\x93\xAE\x8E\x9E\x8A\xD4" /* 起動時間 */
#define SJIS_KEY_RESTART_ENABLED "\x8D\xC4\x8B\x4E\x93\xAE"         /* 再起動 */
#define SJIS_KEY_UPDATE_SPEED "\x8D\x58\x90\x56\x91\xAC\x93\x78"    /* 更新速度 */
#define SJIS_KEY_LAUNCH_COUNT "\x8B\x4E\x93\xAE\x8C\xC2\x90\x94"    /* 起動個数 */

/* The key of HKEY_CURRENT_USER whose value "Path" names the pet program's folder. */
#define PET_PROGRAM_KEY "Software\\Quorel\\KELO"

inline std::string CountLabel(int n)
{
    return std::to_string(n) + " \x8C\xC2";
} /* "%d 個" */
inline std::string MinutesLabel(int n)
{
    return std::to_string(n) + " \x95\xAA";
} /* "%d 分" */
inline std::string IntervalLabel(int ms)
{
    return std::to_string(ms) + " ms / \x89\xF1";
} /* "%d ms / 回" */

/* The six keys, as one start stores them. */
struct SixKeys {
    int x, y, minutes, enabled, speed, count;
};
void StoreAll(const SixKeys& k);

/* A rectangle as "left,top widthxheight", for comparing places. */
std::string RectText(const RECT& r);
/* The desktop's area is width x height, checked. */
bool OnTheDesktop(int width, int height);

/* Until every pet window of n has been painted by a run. */
bool AllPainted(size_t n, DWORD ms);
/* Until the buttons show the run state: Start greyed and Stop enabled while a
   run is active, the other way round after it. */
bool RunShown(bool running, DWORD ms);
bool Running();

#endif
