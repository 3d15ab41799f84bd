/* Code page 932 (Shift-JIS, the ANSI code page here unless a test switches
   it to 1252 or 936) and UTF-16 as the program sees them, and UTF-8, in
   which the host's file system keeps its names as Linux does. A character
   that the ANSI code page lacks becomes '?' in the ANSI form, as Windows
   gives it. */
#include <atomic>
#include <iconv.h>

#include "host/internal.h"

namespace host {

namespace {

/* iconv loads a module for each of these code pages (and for UTF-16) and
   unloads it once its last descriptor closes, so threads converting at once
   would load and unload a module under each other, in the loader's own
   memory. One descriptor of each, open from the program's start, keeps the
   modules loaded for the process. */
struct LoadedModules {
    iconv_t cp932 = iconv_open("UTF-16LE", "CP932");
    iconv_t cp936 = iconv_open("UTF-16LE", "CP936");
} g_loadedModules;

/* One conversion through iconv; false when any input fails to convert. */
bool Convert(const char* to, const char* from, const std::string& in, std::string* out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return false;
    out->assign(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = &(*out)[0];
    size_t ol = out->size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out->resize(out->size() - ol);
    return r != (size_t)-1 && il == 0;
}

std::string Bytes(const WCHAR* s, size_t n)
{
    return std::string((const char*)s, n * sizeof(WCHAR));
}

/* The two double-byte code pages: iconv's name, the first byte of a
   double-byte character, and what a byte that starts no character becomes
   (the code page's default character: U+30FB for 932, '?' for 936). */
struct DoubleByte {
    const char* name;
    bool (*lead)(unsigned char);
    char16_t unknown;
};

bool IsCp936LeadByte(unsigned char c)
{
    return c >= 0x81 && c <= 0xFE;
}

const DoubleByte kCp932 = {"CP932", IsCp932LeadByte, 0x30FB};
const DoubleByte kCp936 = {"CP936", IsCp936LeadByte, u'?'};

/* The bytes of s in the code page and back give s again. */
bool RoundTrips(const DoubleByte& cp, const std::u16string& s, const std::string& bytes)
{
    std::string back;
    return Convert("UTF-16LE", cp.name, bytes, &back) && back == Bytes((const WCHAR*)s.data(), s.size());
}

/* Unit by unit where the whole doesn't convert, so that one the code page
   lacks becomes '?' and the rest stay; each unit of a surrogate pair is one
   character here, as Windows and Wine take them. */
std::string Encoded(const DoubleByte& cp, const std::u16string& s, bool* exact, bool bestFit)
{
    std::string out;
    *exact = true;
    if (Convert(cp.name, "UTF-16LE", Bytes((const WCHAR*)s.data(), s.size()), &out) &&
        (bestFit || RoundTrips(cp, s, out)))
        return out;
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        std::string one;
        std::u16string unit(1, s[i]);
        if (Convert(cp.name, "UTF-16LE", Bytes((const WCHAR*)&s[i], 1), &one) && !one.empty() &&
            (bestFit || RoundTrips(cp, unit, one))) {
            out += one;
        } else {
            out += '?';
            *exact = false;
        }
    }
    return out;
}

/* A byte that starts no character of the code page, or a lead byte without
   its second, becomes the code page's default character. */
std::u16string Decoded(const DoubleByte& cp, const std::string& s)
{
    std::string out;
    if (Convert("UTF-16LE", cp.name, s, &out)) return std::u16string((const char16_t*)out.data(), out.size() / 2);
    std::u16string wide;
    for (size_t i = 0; i < s.size();) {
        size_t n = cp.lead((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
        if (Convert("UTF-16LE", cp.name, s.substr(i, n), &out) && !out.empty()) {
            wide += std::u16string((const char16_t*)out.data(), out.size() / 2);
            i += n;
        } else {
            wide += cp.unknown;
            i += 1;
        }
    }
    return wide;
}

} // namespace

std::string Cp932ToUtf8(const std::string& s)
{
    std::string out;
    Convert("UTF-8", "CP932", s, &out);
    return out;
}

bool IsCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

std::string Utf16ToCp932(const std::u16string& s, bool* exact, bool bestFit)
{
    return Encoded(kCp932, s, exact, bestFit);
}

std::u16string Cp932ToUtf16(const std::string& s)
{
    return Decoded(kCp932, s);
}

std::string Utf16ToUtf8(const std::u16string& s)
{
    std::string out;
    Convert("UTF-8", "UTF-16LE", Bytes((const WCHAR*)s.data(), s.size()), &out);
    return out;
}

std::u16string Utf8ToUtf16(const std::string& s)
{
    std::string out;
    Convert("UTF-16LE", "UTF-8", s, &out);
    return std::u16string((const char16_t*)out.data(), out.size() / 2);
}

std::u16string WideText(const WCHAR* s)
{
    std::u16string out;
    if (s)
        while (*s) out += (char16_t)*s++;
    return out;
}

namespace {

std::atomic<UINT> g_ansiCodePage(932);

/* Code page 1252 at 0x80 to 0x9F, as Windows maps it: the five bytes it
   leaves undefined stand for the C1 controls of the same value, so every
   byte goes to UTF-16 and back unchanged. The rest is Latin-1. */
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::u16string Cp1252ToUtf16(const std::string& s)
{
    std::u16string out;
    for (unsigned char c : s) out += c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : (char16_t)c;
    return out;
}

std::string Utf16ToCp1252(const std::u16string& s, bool* exact)
{
    std::string out;
    *exact = true;
    for (char16_t u : s) {
        int byte = u < 0x80 || (u >= 0xA0 && u <= 0xFF) ? (int)u : -1;
        for (int i = 0; byte < 0 && i < 32; ++i)
            if (kCp1252High[i] == u) byte = 0x80 + i;
        if (byte < 0) {
            out += '?';
            *exact = false;
        } else {
            out += (char)byte;
        }
    }
    return out;
}

} // namespace

UINT AnsiCodePage()
{
    return g_ansiCodePage;
}
void SetAnsiCodePageNow(UINT codePage)
{
    g_ansiCodePage = codePage;
}
bool IsKnownCodePage(UINT codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 1252;
}
std::u16string CodePageToUtf16(UINT codePage, const std::string& s)
{
    if (codePage == 1252) return Cp1252ToUtf16(s);
    return Decoded(codePage == 936 ? kCp936 : kCp932, s);
}
std::string Utf16ToCodePage(UINT codePage, const std::u16string& s, bool* exact, bool bestFit)
{
    if (codePage == 1252) return Utf16ToCp1252(s, exact);
    return Encoded(codePage == 936 ? kCp936 : kCp932, s, exact, bestFit);
}
bool IsAnsiLeadByte(unsigned char c)
{
    UINT codePage = AnsiCodePage();
    return codePage == 932 ? IsCp932LeadByte(c) : codePage == 936 && IsCp936LeadByte(c);
}
std::u16string AnsiToUtf16(const std::string& s)
{
    return CodePageToUtf16(AnsiCodePage(), s);
}
std::string Utf16ToAnsi(const std::u16string& s, bool* exact)
{
    return Utf16ToCodePage(AnsiCodePage(), s, exact);
}
std::string AnsiToUtf8(const std::string& s)
{
    return Utf16ToUtf8(AnsiToUtf16(s));
}

} // namespace host

using namespace host;

/* Code pages 932, 936 and 1252 only, and CP_ACP, whichever of them is the
   ANSI one; the flags are not looked at. A count of -1 takes the
   terminator along. A code page named that the system lacks
   (hostctl::FailCodePage), other than the ANSI one, is not known. */
static bool KnownCodePage(UINT* codePage)
{
    if (*codePage == CP_ACP) *codePage = AnsiCodePage();
    if (*codePage == g_faults.missingCodePage && *codePage != AnsiCodePage()) return false;
    return IsKnownCodePage(*codePage);
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outLength)
{
    (void)flags;
    if (!KnownCodePage(&codePage) || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string in = length < 0 ? std::string(text, strlen(text) + 1) : std::string(text, (size_t)length);
    std::u16string wide = CodePageToUtf16(codePage, in);
    if (outLength == 0) return (int)wide.size();
    if ((int)wide.size() > outLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < wide.size(); ++i) out[i] = (WCHAR)wide[i];
    return (int)wide.size();
}

/* Code pages 932, 936 and 1252 and CP_ACP, as MultiByteToWideChar; a
   character the code page lacks becomes '?' (defaultChar is not looked at)
   and sets *usedDefault. Without WC_NO_BEST_FIT_CHARS a character of a
   double-byte code page may become a look-alike (the yen sign a backslash
   in 932), as Windows' best fit has it; with it, only one that converts
   back to itself stays. The host has no best-fit table for code page
   1252. */
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outLength,
                        LPCSTR defaultChar, LPBOOL usedDefault)
{
    if (!KnownCodePage(&codePage) || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string in;
    if (length < 0) in = WideText(text) + u'\0';
    else in.assign((const char16_t*)text, (size_t)length);
    bool exact = true;
    std::string bytes = Utf16ToCodePage(codePage, in, &exact, !(flags & WC_NO_BEST_FIT_CHARS));
    (void)defaultChar;
    if (usedDefault) *usedDefault = exact ? FALSE : TRUE;
    if (outLength == 0) return (int)bytes.size();
    if ((int)bytes.size() > outLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    memcpy(out, bytes.data(), bytes.size());
    return (int)bytes.size();
}

/* The ANSI code page's lead bytes: 0x81 to 0x9F and 0xE0 to 0xFC in code
   page 932, 0x81 to 0xFE in 936, none in 1252. */
BOOL IsDBCSLeadByte(BYTE c)
{
    return IsAnsiLeadByte(c) ? TRUE : FALSE;
}

/* A double-byte character is one step, a lead byte before the terminator
   one byte; at the terminator it stays. */
LPSTR CharNextA(LPCSTR text)
{
    if (!*text) return (LPSTR)text;
    if (IsAnsiLeadByte((unsigned char)text[0]) && text[1]) return (LPSTR)(text + 2);
    return (LPSTR)(text + 1);
}
