/* The program's own path (GetModuleFileNameA and W) and the code-page
   conversions between code page 932, the ANSI code page here, and UTF-16:
   what each gives, and what it gives for what code page 932 lacks; and
   which bytes begin a double-byte character of it. */
#include "tests/layer/layer.h"

namespace {

// Each UTF-16 unit becomes four hex digits with a space between, so a failed check shows the units
// themselves: 'a' and U+30FB give "0061 30FB". Comparing this text also makes zero units visible,
// as "0000". An empty text gives an empty string.
std::string Units(const WideText& w)
{
    std::string out;
    for (WCHAR c : w) {
        // A space, four digits and the terminator need 6 bytes, since a WCHAR here is one 16-bit
        // unit.
        char u[8];
        snprintf(u, sizeof u, out.empty() ? "%04X" : " %04X", (unsigned)c);
        out += u;
    }
    return out;
}

// Gives an empty text both when the call fails (0) and when the path was cut, because a cut path
// returns the buffer's size, 1024. Callers therefore never compare against a partial path.
WideText ModulePathW()
{
    WCHAR path[1024];
    DWORD n = GetModuleFileNameW(NULL, path, 1024);
    return WideText(path, n < 1024 ? n : 0);
}
// The same rule as ModulePathW, counted in bytes of the ANSI code page: a length of 0 or of the
// whole buffer gives an empty string.
std::string ModulePathA()
{
    char path[1024];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    return std::string(path, n < sizeof path ? n : 0);
}

} // namespace

/* A buffer one short of the path and its terminator gets the path cut to
   fit, terminated, and its own size back, with ERROR_INSUFFICIENT_BUFFER. */
DIFFERS(CutModulePathIsUnterminated, PLATFORM_WINE,
        "Windows since Vista terminates a module path cut to the buffer; Wine fills the buffer and leaves it "
        "unterminated, as Windows XP did.");

ROW(Module, ModuleFileNameFitsOrIsCut, BOTH)
{
    WideText wide = ModulePathW();
    std::string ansi = ModulePathA();
    if (!Require(!wide.empty() && !ansi.empty(), "the program's path")) return;
    // Widening the ANSI path gives the wide one back only if the conversion lost nothing, so this
    // row needs a program path the code page can hold.
    Check("the ANSI path, of an ASCII one", Units(wide), Units(Wide(ansi.c_str())));
    DWORD n = (DWORD)ansi.size();
    // The 8 bytes past the path hold '#', so a write beyond the size passed shows up in the buffer
    // instead of going unseen.
    std::string buffer(n + 8, '#');
    // The last error is cleared before each call that is checked for it, so a value left by an
    // earlier call can't pass for this one's.
    SetLastError(0);
    Check("a buffer of the path's length and one: the length", n, GetModuleFileNameA(NULL, &buffer[0], n + 1));
    Check("and no error", (DWORD)0, GetLastError());
    // Filled again, because the call before left the whole path and its terminator here.
    buffer.assign(n + 8, '#');
    SetLastError(0);
    Check("a buffer of the path's length: its size", n, GetModuleFileNameA(NULL, &buffer[0], n));
    Check("and the error", (DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // For a path of 20 bytes and a size of 20, the text expected is 19 bytes of path, a zero at
    // index 19 and the '#' at index 20 still untouched.
    TODO(CutModulePathIsUnterminated)
    Check("the path cut, terminated", ansi.substr(0, n - 1) + '\0' + '#', buffer.substr(0, n + 1));
    WCHAR units[1024];
    SetLastError(0);
    DWORD w = (DWORD)wide.size();
    Check("the wide path in a buffer of its length: its size", w, GetModuleFileNameW(NULL, units, w));
    Check("and the error", (DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    // All w units are taken by count, not up to a zero, so the terminator is compared too, as a
    // last "0000".
    TODO(CutModulePathIsUnterminated)
    Check("cut, terminated", Units(wide.substr(0, w - 1) + WideText(1, 0)), Units(WideText(units, w)));
}

/* The program started from a folder named in a character code page 932
   lacks, and in one it has: the child checks its own path. */
CHILD(ChecksItsPathInAFolderOfKorean)
{
    // Runs in the process the Korean row starts. It returns the number of failed checks, which
    // that row expects to be 0.
    WideText wide = ModulePathW();
    std::string ansi = ModulePathA();
    // The separators on both sides make the check match the folder's full name, not just the end
    // of a longer one.
    const WCHAR tail[] = {PATH_SEPARATOR, 0xB3C4, 0xAD6C, PATH_SEPARATOR, 0}; /* 도구 */
    const std::string sep(1, (char)PATH_SEPARATOR);
    WideText wantW = WideText(tail) + Wide("check_layer.exe");
    // Each of the two syllables is one UTF-16 unit and becomes one '?', hence two.
    std::string wantA = sep + "??" + sep + "check_layer.exe";
    int failed = 0;
    failed += !Check("the wide path ends", Units(wantW), Units(wide.substr(wide.size() - wantW.size())));
    failed += !Check("the ANSI path ends, with ? for each character it lacks", wantA,
                     ansi.substr(ansi.size() - wantA.size()));
    // The part above the folder must survive the conversion unchanged. Each path is cut by the
    // length of its own ending, as units and bytes need not agree in number.
    failed += !Check("the same before", Ansi(wide.substr(0, wide.size() - wantW.size())),
                     ansi.substr(0, ansi.size() - wantA.size()));
    return failed;
}
CHILD(ChecksItsPathInAFolderOfJapanese)
{
    std::string ansi = ModulePathA();
    const std::string sep(1, (char)PATH_SEPARATOR);
    // Two characters make four bytes here, unlike the two '?' of the Korean folder.
    std::string want = sep + "\x93\xFA\x96\x7B" + sep + "check_layer.exe"; /* 日本 */
    int failed = !Check("the ANSI path ends, in Shift-JIS", want, ansi.substr(ansi.size() - want.size()));
    /* Buffers that end inside 日, with or without room for a terminator: a
       character is never cut in two. */
    size_t folder = ansi.size() - want.size() + 1;
    // folder is the offset just past the separator, where 日 begins. If that is 20, a size of 21
    // holds only the first byte of 日, and 22 holds both bytes but no terminator after them.
    for (size_t size : {folder + 1, folder + 2}) {
        char buffer[1024];
        memset(buffer, '#', sizeof buffer);
        GetModuleFileNameA(NULL, buffer, (DWORD)size);
        // The result may lack a terminator, so the search for one stops at the size passed.
        std::string got(buffer, strnlen(buffer, size));
        // Two results pass: the path stopped before 日, or with 日 whole and no terminator. A lone
        // first byte matches neither, and nor does a '#' left from the fill.
        failed += !Check("a buffer of " + std::to_string(size) + " bytes: the path up to a whole character", true,
                         got == ansi.substr(0, folder) || got == ansi.substr(0, folder + 2));
    }
    return failed;
}

ROW(Module, ModuleFileNameInAFolderOfKoreanOrJapanese, BOTH)
{
    const WCHAR korean[] = {0xB3C4, 0xAD6C, 0}, japanese[] = {0x65E5, 0x672C, 0};
    const struct {
        const WCHAR* folder;
        // The names must be those of the two CHILD blocks above, as they are passed on as text.
        const char* child;
    } rows[] = {{korean, "ChecksItsPathInAFolderOfKorean"}, {japanese, "ChecksItsPathInAFolderOfJapanese"}};
    for (const auto& row : rows) {
        WideText folder = ScratchFolder() + row.folder;
        if (!Require(CreateDirectoryW(folder.c_str(), NULL) != FALSE, "the folder made")) return;
        // The child's own checks come back as one number, so the row's name is put in the message
        // to tell which folder failed.
        Check(std::string(row.child) + ": checks failed", 0, RunChildIn(folder + PATH_SEPARATOR, row.child));
    }
}

/* Code page 932 to UTF-16 and back, one character a row. */
ROW(Module, CodePage932ToUtf16AndBack, BOTH)
{
    const struct {
        const char* name;
        const char* bytes;
        WCHAR unit;
    } rows[] = {
        {"ASCII", "A", 0x0041},
        {"a backslash", "\\", 0x005C},
        {"half-width katakana", "\xB1", 0xFF71},
        {"hiragana", "\x82\xA0", 0x3042},
        {"a kanji", "\x88\x9F", 0x4E9C},
        {"a full-width letter", "\x82\x60", 0xFF21},
        {"the dash of 932", "\x81\x5C", 0x2015},
        {"the wave dash of 932", "\x81\x60", 0xFF5E},
        {"a circled digit (NEC row 13)", "\x87\x40", 0x2460},
        {"a small roman numeral (IBM)", "\xFA\x40", 0x2170},
    };
    // A length of -1 makes both calls convert the terminator and count it: one character gives 2
    // units, and coming back gives 2 bytes for a single-byte character or 3 for a double-byte one.
    for (const auto& row : rows) {
        WCHAR out[8] = {0};
        int n = MultiByteToWideChar(932, 0, row.bytes, -1, out, 8);
        Check(std::string(row.name) + ": to UTF-16", Units(WideText(1, row.unit)), Units(WideText(out)));
        Check(std::string(row.name) + ": units with the terminator", 2, n);
        char back[8] = {0};
        // Starts as TRUE so that the FALSE expected below has to come from the call.
        BOOL usedDefault = TRUE;
        int m = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, out, -1, back, 8, NULL, &usedDefault);
        Check(std::string(row.name) + ": back", HexBytes(row.bytes), HexBytes(back));
        Check(std::string(row.name) + ": bytes with the terminator", (int)strlen(row.bytes) + 1, m);
        Check(std::string(row.name) + ": no default used", FALSE, usedDefault);
    }
    WCHAR none[4];
    // With a size of 0 nothing is written and the needed size is returned: 'a', one hiragana and
    // the terminator make 3.
    Check("the units asked for with no buffer", 3, MultiByteToWideChar(932, 0, "a\x82\xA0", -1, none, 0));
}

/* What code page 932 lacks becomes '?', and the call says so. */
ROW(Module, WhatCodePage932LacksBecomesAQuestionMark, BOTH)
{
    const struct {
        const char* name;
        WCHAR units[3];
        DWORD flags;
        const char* bytes;
    } rows[] = {
        {"a Korean syllable", {0xAD6C, 0}, WC_NO_BEST_FIT_CHARS, "?"},
        {"an emoji, two units", {0xD83D, 0xDE00, 0}, WC_NO_BEST_FIT_CHARS, "??"},
        {"the yen sign, without a best fit", {0x00A5, 0}, WC_NO_BEST_FIT_CHARS, "?"},
        {"the yen sign, with one", {0x00A5, 0}, 0, "\\"},
    };
    // Each UTF-16 unit of the emoji's surrogate pair gets its own '?', so that row expects 2 bytes
    // and the terminator, 3. The yen sign shows what the flag does: without it the best fit is a
    // backslash, which doesn't count as a default.
    for (const auto& row : rows) {
        char out[8] = {0};
        BOOL usedDefault = FALSE;
        int n = WideCharToMultiByte(932, row.flags, row.units, -1, out, 8, NULL, &usedDefault);
        Check(std::string(row.name) + ": the bytes", HexBytes(row.bytes), HexBytes(out));
        Check(std::string(row.name) + ": with the terminator", (int)strlen(row.bytes) + 1, n);
        // The expected flag is read off the expected bytes: TRUE where they begin with '?', FALSE
        // for the backslash.
        Check(std::string(row.name) + ": default used", row.bytes[0] == '?' ? TRUE : FALSE, usedDefault);
    }
    /* The other way, a lead byte without its second becomes the code page's
       default character, U+30FB. */
    WCHAR out[4] = {0};
    // The length is given as 2, so no terminator is converted and the lead byte really is the last
    // byte of the input. The result is then taken by its count.
    int n = MultiByteToWideChar(932, 0, "a\x82", 2, out, 4);
    Check("a lead byte alone at the end: to UTF-16", "0061 30FB", Units(WideText(out, n > 0 ? (size_t)n : 0)));
}
