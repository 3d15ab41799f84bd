/* Code page 932 (Shift-JIS, the ANSI code page here unless a test switches
   it to 1252) and UTF-16 as the program sees them, and UTF-8, in which the
   host's file system keeps its names as Linux does. A character that the
   ANSI code page lacks becomes '?' in the ANSI form, as Windows gives it. */
#include <atomic>
#include <iconv.h>

#include "host/internal.h"

namespace host {

namespace {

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

/* The bytes of s in code page 932 and back give s again. */
bool RoundTrips(const std::u16string& s, const std::string& bytes)
{
    std::string back;
    return Convert("UTF-16LE", "CP932", bytes, &back) && back == Bytes((const WCHAR*)s.data(), s.size());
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

/* Unit by unit where the whole doesn't convert, so that one the code page
   lacks becomes '?' and the rest stay; each unit of a surrogate pair is one
   character here, as Windows and Wine take them. */
std::string Utf16ToCp932(const std::u16string& s, bool* exact, bool bestFit)
{
    std::string out;
    *exact = true;
    if (Convert("CP932", "UTF-16LE", Bytes((const WCHAR*)s.data(), s.size()), &out) && (bestFit || RoundTrips(s, out)))
        return out;
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        std::string one;
        std::u16string unit(1, s[i]);
        if (Convert("CP932", "UTF-16LE", Bytes((const WCHAR*)&s[i], 1), &one) && !one.empty() &&
            (bestFit || RoundTrips(unit, one))) {
            out += one;
        } else {
            out += '?';
            *exact = false;
        }
    }
    return out;
}

/* A byte that starts no character of the code page, or a lead byte without
   its second, becomes U+30FB, the code page's default character. */
std::u16string Cp932ToUtf16(const std::string& s)
{
    std::string out;
    if (Convert("UTF-16LE", "CP932", s, &out)) return std::u16string((const char16_t*)out.data(), out.size() / 2);
    std::u16string wide;
    for (size_t i = 0; i < s.size();) {
        size_t n = IsCp932LeadByte((unsigned char)s[i]) && i + 1 < s.size() ? 2 : 1;
        if (Convert("UTF-16LE", "CP932", s.substr(i, n), &out) && !out.empty()) {
            wide += std::u16string((const char16_t*)out.data(), out.size() / 2);
            i += n;
        } else {
            wide += (char16_t)0x30FB;
            i += 1;
        }
    }
    return wide;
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
std::u16string CodePageToUtf16(UINT codePage, const std::string& s)
{
    return codePage == 1252 ? Cp1252ToUtf16(s) : Cp932ToUtf16(s);
}
std::string Utf16ToCodePage(UINT codePage, const std::u16string& s, bool* exact, bool bestFit)
{
    return codePage == 1252 ? Utf16ToCp1252(s, exact) : Utf16ToCp932(s, exact, bestFit);
}
bool IsAnsiLeadByte(unsigned char c)
{
    return AnsiCodePage() == 932 && IsCp932LeadByte(c);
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

/* Code pages 932 and 1252 only, and CP_ACP, whichever of them is the ANSI
   one; the flags are not looked at. A count of -1 takes the terminator
   along. */
static bool KnownCodePage(UINT* codePage)
{
    if (*codePage == CP_ACP) *codePage = AnsiCodePage();
    return *codePage == 932 || *codePage == 1252;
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

/* Code pages 932 and 1252 and CP_ACP, as MultiByteToWideChar; a character
   the code page lacks becomes '?' (defaultChar is not looked at) and sets
   *usedDefault. Without WC_NO_BEST_FIT_CHARS a character of code page 932
   may become a look-alike (the yen sign a backslash), as Windows' best fit
   has it; with it, only one that converts back to itself stays. The host
   has no best-fit table for code page 1252. */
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
   page 932, none in 1252. */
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
