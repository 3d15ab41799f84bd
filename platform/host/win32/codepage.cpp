/* Code page 932 (Shift-JIS, the ANSI code page here) and UTF-16 as the
   program sees them, and UTF-8, in which the host's file system keeps its
   names as Linux does. A character that code page 932 lacks becomes '?' in
   the ANSI form, as Windows gives it. */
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

} // namespace host

using namespace host;

/* Code page 932 only (CP_ACP is 932 here); the flags are not looked at. A
   count of -1 takes the terminator along. */
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR out, int outLength)
{
    (void)flags;
    if ((codePage != CP_ACP && codePage != 932) || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string in = length < 0 ? std::string(text, strlen(text) + 1) : std::string(text, (size_t)length);
    std::u16string wide = Cp932ToUtf16(in);
    if (outLength == 0) return (int)wide.size();
    if ((int)wide.size() > outLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    for (size_t i = 0; i < wide.size(); ++i) out[i] = (WCHAR)wide[i];
    return (int)wide.size();
}

/* Code page 932 only; a character it lacks becomes '?' (defaultChar is not
   looked at) and sets *usedDefault. Without WC_NO_BEST_FIT_CHARS a character
   may become a look-alike (the yen sign a backslash), as Windows' best fit
   has it; with it, only one that converts back to itself stays. */
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outLength,
                        LPCSTR defaultChar, LPBOOL usedDefault)
{
    if ((codePage != CP_ACP && codePage != 932) || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string in;
    if (length < 0) in = WideText(text) + u'\0';
    else in.assign((const char16_t*)text, (size_t)length);
    bool exact = true;
    std::string bytes = Utf16ToCp932(in, &exact, !(flags & WC_NO_BEST_FIT_CHARS));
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
