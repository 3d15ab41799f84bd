/* KERNEL32's string calls and USER32's wsprintfA. Defined weak: whichever part
   of the layer supplies a full version wins without a link clash. */
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "host/win32.h"

/* Windows compares by the user's locale; for the single-byte names compared
   here the byte order gives the same equality and the same sign. */
__attribute__((weak)) int lstrcmpA(LPCSTR a, LPCSTR b)
{
    int result = strcmp(a ? a : "", b ? b : "");
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

__attribute__((weak)) int lstrlenA(LPCSTR s)
{
    return s ? (int)strlen(s) : 0;
}

__attribute__((weak)) LPSTR lstrcatA(LPSTR dest, LPCSTR src)
{
    if (!dest) return NULL;
    return strcat(dest, src ? src : "");
}

/* Copies at most size - 1 characters and always terminates when size > 0. */
__attribute__((weak)) LPSTR lstrcpynA(LPSTR dest, LPCSTR src, int size)
{
    if (!dest || size <= 0) return dest;
    int i = 0;
    for (; src && i < size - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = '\0';
    return dest;
}

/* wsprintfA writes at most 1024 characters and its terminating zero. */
__attribute__((weak)) int wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int length = vsnprintf(buffer, 1025, format, args);
    va_end(args);
    return length < 0 ? 0 : length > 1024 ? 1024 : length;
}
