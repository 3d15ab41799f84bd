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

} // namespace

std::string Cp932ToUtf8(const std::string& s)
{
    std::string out;
    Convert("UTF-8", "CP932", s, &out);
    return out;
}

/* Character by character, so that one the code page lacks becomes '?' and
   the rest stay. */
std::string Utf16ToCp932(const std::u16string& s, bool* exact)
{
    std::string out;
    *exact = true;
    if (Convert("CP932", "UTF-16LE", Bytes((const WCHAR*)s.data(), s.size()), &out)) return out;
    out.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        size_t units = (s[i] >= 0xD800 && s[i] < 0xDC00 && i + 1 < s.size()) ? 2 : 1;
        std::string one;
        if (Convert("CP932", "UTF-16LE", Bytes((const WCHAR*)&s[i], units), &one) && !one.empty()) {
            out += one;
        } else {
            out += '?';
            *exact = false;
        }
        i += units - 1;
    }
    return out;
}

std::u16string Cp932ToUtf16(const std::string& s)
{
    std::string out;
    Convert("UTF-16LE", "CP932", s, &out);
    return std::u16string((const char16_t*)out.data(), out.size() / 2);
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
   looked at) and sets *usedDefault, as WC_NO_BEST_FIT_CHARS asks: the host
   has no best-fit table anyway. */
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR out, int outLength,
                        LPCSTR defaultChar, LPBOOL usedDefault)
{
    (void)flags;
    if ((codePage != CP_ACP && codePage != 932) || !text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string in;
    if (length < 0) in = WideText(text) + u'\0';
    else in.assign((const char16_t*)text, (size_t)length);
    bool exact = true;
    std::string bytes = Utf16ToCp932(in, &exact);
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
