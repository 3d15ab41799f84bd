/* KERNEL32 and USER32 string calls of the host layer, and the layer's own
   ASCII helpers. */
#include <cstring>
#include <string>

#include "host/internal.h"

namespace host {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
}

std::string Lower(const std::string& s)
{
    std::string r = s;
    for (char& c : r) c = AsciiLower(c);
    return r;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

std::string HexBytes(const void* data, size_t size)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    const unsigned char* p = (const unsigned char*)data;
    for (size_t i = 0; i < size; i++) {
        out += digits[p[i] >> 4];
        out += digits[p[i] & 15];
    }
    return out;
}

std::string HexText(const char* text)
{
    return HexBytes(text, std::strlen(text));
}

std::string HexOfCp932(const std::u16string& text)
{
    bool exact;
    return HexText(Utf16ToCp932(text, &exact).c_str());
}

} // namespace host

/* Windows compares by the user's locale here. The program only ever asks
   whether two strings are equal, so an exact byte compare (bytes taken as
   unsigned) gives it the same answers. A null string sorts before any other. */
int lstrcmpA(LPCSTR a, LPCSTR b)
{
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    while (*p && *p == *q) {
        ++p;
        ++q;
    }
    return (*p > *q) - (*p < *q);
}

int lstrlenA(LPCSTR s)
{
    return s ? (int)strlen(s) : 0;
}

LPSTR lstrcatA(LPSTR dest, LPCSTR src)
{
    if (!dest || !src) return NULL;
    return strcat(dest, src);
}

/* At most size - 1 bytes of src, always terminated; nothing written when size <= 0. */
LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int size)
{
    if (!dest || !src) return NULL;
    if (size <= 0) return dest;
    int i = 0;
    for (; i < size - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

/* wsprintfA as Windows has it for %d %i %u %x %X %c %s and %%, with the
   flags '-', '0' and '#', a width and the size prefixes h and l; of the rest
   of Windows' formats (a precision, I64, %p) none is offered. The output
   stops at 1024 bytes, the terminator's among them. */
enum { WSPRINTF_LIMIT = 1024 };

int wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out;
    for (const char* p = format; *p;) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        std::string spec = "%";
        while (*p == '-' || *p == '0' || *p == '#') spec += *p++;
        while (*p >= '0' && *p <= '9') spec += *p++;
        if (*p == 'h' || *p == 'l') ++p;
        char piece[WSPRINTF_LIMIT + 64];
        piece[0] = '\0';
        switch (*p) {
        case 'd':
        case 'i': snprintf(piece, sizeof(piece), (spec + "d").c_str(), va_arg(args, int)); break;
        case 'u':
        case 'x':
        case 'X': snprintf(piece, sizeof(piece), (spec + *p).c_str(), va_arg(args, unsigned int)); break;
        case 'c': {
            char c = (char)va_arg(args, int);
            std::string s(1, c);
            snprintf(piece, sizeof(piece), (spec + "s").c_str(), s.c_str());
            break;
        }
        case 's': {
            const char* s = va_arg(args, const char*);
            snprintf(piece, sizeof(piece), (spec + "s").c_str(), s ? s : "(null)");
            break;
        }
        case '%':
            piece[0] = '%';
            piece[1] = '\0';
            break;
        case '\0':
            /* A lone '%' at the end: copied as it stands. */
            out.append(start, p);
            continue;
        default:
            /* Unknown conversion: the character itself, as Windows prints it. */
            piece[0] = *p;
            piece[1] = '\0';
            break;
        }
        out += piece;
        ++p;
    }
    va_end(args);
    if (out.size() > WSPRINTF_LIMIT - 1) out.resize(WSPRINTF_LIMIT - 1);
    memcpy(buffer, out.data(), out.size());
    buffer[out.size()] = '\0';
    return (int)out.size();
}
