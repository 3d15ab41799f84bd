/* The settings file: one section of 4-byte integers in the program's folder. */
#include "settings/settings_file.h"

#define SETTINGS_SECTION "Pellimora"
#define SETTINGS_EXTENSION ".dat"

/* The longest module path in bytes: 32767 UTF-16 units, each at most two
   bytes in the ANSI code page. The buffer has room for it, its terminator and
   the extension appended to it. */
#define MODULE_PATH_LIMIT 65534
/* The largest request: such a path with its terminator and a byte to spare. */
#define MODULE_PATH_REQUEST_MAX (MODULE_PATH_LIMIT + 2)
static char SettingsPath[MODULE_PATH_LIMIT + sizeof(SETTINGS_EXTENSION)];
static bool SettingsPathComputed;

/* The next buffer size to offer for a path that filled the last one: twice
   as much, up to max; 0 once max itself was offered. */
static DWORD NextPathRequest(DWORD size, DWORD max)
{
    if (size >= max) return 0;
    return size * 2 < max ? size * 2 : max;
}

/* The program's whole path in SettingsPath and its length, or 0 when the whole
   path can't be had. The first request is MAX_PATH bytes; while the result
   leaves no room for one more double-byte character the path may have been
   cut (Windows then answers the buffer size, Wine may stop a byte short of
   it), so the buffer offered doubles and the path is asked for again. */
static DWORD WholeModulePath(void)
{
    for (DWORD size = MAX_PATH; size != 0; size = NextPathRequest(size, MODULE_PATH_REQUEST_MAX)) {
        DWORD n = GetModuleFileNameA(NULL, SettingsPath, size);
        if (n == 0) return 0;
        if (n + 1 < size) return n;
    }
    return 0;
}

/* The wide form of the path, for a folder whose name the ANSI code page
   can't write: GetModuleFileNameA gives '?' (or a look-alike) for such a
   character, and the ANSI profile calls then fail or name another file. The
   whole path is at most 32767 units; the buffer has room for the extension. */
#define WIDE_PATH_LIMIT 32767
#define WIDE_PATH_REQUEST_MAX (WIDE_PATH_LIMIT + 2)
static WCHAR SettingsPathW[WIDE_PATH_LIMIT + sizeof(SETTINGS_EXTENSION)];
static bool SettingsPathIsWide;
/* The exact ANSI form of the wide path, to hold against GetModuleFileNameA's. */
static char ExactAnsiPath[MODULE_PATH_LIMIT + 1];

/* As WholeModulePath, in UTF-16 units. */
static DWORD WholeModulePathW(void)
{
    for (DWORD size = MAX_PATH; size != 0; size = NextPathRequest(size, WIDE_PATH_REQUEST_MAX)) {
        DWORD n = GetModuleFileNameW(NULL, SettingsPathW, size);
        if (n == 0) return 0;
        if (n + 1 < size) return n;
    }
    return 0;
}

/* Whether the ANSI path is the wide one, character for character: converted
   without a default character or a best fit, it gives the same bytes. */
static bool AnsiPathIsExact(DWORD wideLength, const char* ansi, DWORD ansiLength)
{
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, SettingsPathW, (int)wideLength, ExactAnsiPath,
                                MODULE_PATH_LIMIT, NULL, &usedDefault);
    if (n <= 0 || usedDefault || (DWORD)n != ansiLength) return false;
    for (DWORD i = 0; i < ansiLength; ++i)
        if (ExactAnsiPath[i] != ansi[i]) return false;
    return true;
}

/* Where the file name's own extension begins in a path of n units: at its
   last '.' after the last separator (Windows takes '/' as one too), or n
   when the name has none. A folder's dot is not the file's: cut there, the
   settings would land beside the folder, over a file of that name. The
   first unit is never taken for the dot. The ANSI path is walked a
   character at a time, since the second byte of a double-byte character
   can be 0x5C, a backslash. */
static bool IsSeparator(unsigned unit)
{
    return unit == '\\' || unit == '/';
}
static DWORD ExtensionAt(const char* path, DWORD n)
{
    DWORD dot = n;
    for (DWORD i = 0; i < n; i += IsDBCSLeadByte((BYTE)path[i]) && i + 1 < n ? 2 : 1) {
        if (IsSeparator((BYTE)path[i])) dot = n;
        else if (path[i] == '.' && i > 0) dot = i;
    }
    return dot;
}
static DWORD ExtensionAtW(const WCHAR* path, DWORD n)
{
    DWORD dot = n;
    for (DWORD i = 0; i < n; ++i) {
        if (IsSeparator(path[i])) dot = n;
        else if (path[i] == '.' && i > 0) dot = i;
    }
    return dot;
}

/* The same cut as the ANSI path's, on the wide one. */
static void ReplaceExtensionW(DWORD n)
{
    n = ExtensionAtW(SettingsPathW, n);
    for (const char* e = SETTINGS_EXTENSION; *e; ++e) SettingsPathW[n++] = (WCHAR)*e;
    SettingsPathW[n] = 0;
}

const char* SettingsFilePath(void)
{
    if (SettingsPathComputed) return SettingsPath;
    SettingsPathComputed = true;

    /* Without the whole path there is no settings file: a cut path would name
       some other file, and no path at all a file in the Windows folder. */
    DWORD n = WholeModulePath();
    SettingsPath[n] = '\0';

    /* A path the ANSI code page names exactly is used as it is. One it can't
       is reached through the wide form, to the same file beside the program
       and nowhere else. Without the wide calls (or the wide path) the ANSI
       path stands. */
    DWORD wide = WholeModulePathW();
    if (wide > 0 && (n == 0 || !AnsiPathIsExact(wide, SettingsPath, n))) {
        SettingsPathIsWide = true;
        ReplaceExtensionW(wide);
    }
    if (n == 0) return SettingsPath;

    /* Only the file name's last extension goes; a name without one keeps
       all it has. */
    SettingsPath[ExtensionAt(SettingsPath, n)] = '\0';
    lstrcatA(SettingsPath, SETTINGS_EXTENSION);
    return SettingsPath;
}

/* No path, no file: nothing is read or written. */
static bool HaveSettingsFile(void)
{
    return SettingsFilePath()[0] != '\0' || SettingsPathIsWide;
}

/* One profile call on the wide path. The file stays in the ANSI code page,
   as the ANSI calls keep it: section and keys are converted with that code
   page, as the ANSI calls convert them, and the platform writes them back as
   the same bytes on any system, not only one whose code page is 932. */
#define WIDE_KEY_SIZE 64
static bool WideProfileCall(bool write, const char* key, void* data, UINT size)
{
    WCHAR section[WIDE_KEY_SIZE], wideKey[WIDE_KEY_SIZE];
    if (MultiByteToWideChar(CP_ACP, 0, SETTINGS_SECTION, -1, section, WIDE_KEY_SIZE) == 0) return false;
    if (MultiByteToWideChar(CP_ACP, 0, key, -1, wideKey, WIDE_KEY_SIZE) == 0) return false;
    if (write) return WritePrivateProfileStructW(section, wideKey, data, size, SettingsPathW) == 1;
    return GetPrivateProfileStructW(section, wideKey, data, size, SettingsPathW) == 1;
}

/* Two copies started from one folder share the file, and the session's end
   closes both at once: their rewrites of it would cross and lose keys. So
   the file is taken by one copy at a time, through a mutex named for its
   path, around profile calls only. */
#define SETTINGS_LOCK_PREFIX "KeloFastForward.Settings."
/* A copy holds the file for a few profile calls. Should one be stuck with
   it, the file is used all the same once the sequence's budget has run out,
   rather than each call waiting its own bound. */
static HANDLE SettingsLock;
static bool SettingsLockMade;
static DWORD SequenceStart;
static DWORD SequenceBudget;

void BeginSettingsSequence(DWORD budgetMs)
{
    SequenceStart = GetTickCount();
    SequenceBudget = budgetMs;
}

/* What is left of the sequence's budget; the subtraction holds across the
   tick count's wrap. */
static DWORD SequenceWaitLeft(void)
{
    DWORD spent = GetTickCount() - SequenceStart;
    return spent < SequenceBudget ? SequenceBudget - spent : 0;
}

/* FNV-1a over the path (its wide form where that is the one used) with its
   ASCII letters folded, as the file system folds them; a mutex name may not
   hold the path's backslashes. Two paths that share a value only wait for
   each other. */
static DWORD HashUnit(DWORD hash, unsigned unit)
{
    if (unit >= 'A' && unit <= 'Z') unit = unit - 'A' + 'a';
    return (hash ^ unit) * 16777619u;
}
static DWORD SettingsPathHash(void)
{
    DWORD hash = 2166136261u;
    if (SettingsPathIsWide)
        for (const WCHAR* p = SettingsPathW; *p; ++p) hash = HashUnit(hash, (unsigned)*p);
    else
        for (const char* p = SettingsFilePath(); *p; ++p) hash = HashUnit(hash, (BYTE)*p);
    return hash;
}

bool TakeSettingsFile(void)
{
    if (!HaveSettingsFile()) return false;
    if (!SettingsLockMade) {
        SettingsLockMade = true;
        char name[sizeof(SETTINGS_LOCK_PREFIX) + 8];
        wsprintfA(name, SETTINGS_LOCK_PREFIX "%08lX", (unsigned long)SettingsPathHash());
        SettingsLock = CreateMutexA(NULL, FALSE, name);
    }
    if (SettingsLock == NULL) return false;
    /* Abandoned: a copy ended while it held the file. What it wrote may be
       cut short (a process ended inside a profile call can leave the file
       empty); the reads then give their defaults, and this copy's own
       writes make the file whole again. */
    DWORD result = WaitForSingleObject(SettingsLock, SequenceWaitLeft());
    return result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
}

void GiveBackSettingsFile(bool taken)
{
    if (taken) ReleaseMutex(SettingsLock);
}

static bool WriteSettingStruct(const char* key, void* data, UINT size)
{
    if (!HaveSettingsFile()) return false;
    bool taken = TakeSettingsFile();
    bool written = SettingsPathIsWide
                       ? WideProfileCall(true, key, data, size)
                       : WritePrivateProfileStructA(SETTINGS_SECTION, key, data, size, SettingsFilePath()) == 1;
    GiveBackSettingsFile(taken);
    return written;
}

static bool ReadSettingStruct(const char* key, void* data, UINT size)
{
    if (!HaveSettingsFile()) return false;
    bool taken = TakeSettingsFile();
    bool read = SettingsPathIsWide
                    ? WideProfileCall(false, key, data, size)
                    : GetPrivateProfileStructA(SETTINGS_SECTION, key, data, size, SettingsFilePath()) == 1;
    GiveBackSettingsFile(taken);
    return read;
}

bool WriteSetting(const char* key, int value)
{
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = (BYTE)((unsigned)value >> (8 * i));
    return WriteSettingStruct(key, bytes, sizeof(bytes));
}

int ReadSetting(const char* key, int defaultValue)
{
    BYTE bytes[4] = {0, 0, 0, 0};
    /* The platform may have filled the buffer before it failed. */
    if (!ReadSettingStruct(key, bytes, sizeof(bytes))) return defaultValue;
    return (int)((unsigned)bytes[0] | (unsigned)bytes[1] << 8 | (unsigned)bytes[2] << 16 | (unsigned)bytes[3] << 24);
}
