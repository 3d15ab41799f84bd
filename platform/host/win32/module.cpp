/* The program's own file name, as GetModuleFileNameA and GetModuleFileNameW
   report it. */
#include <mutex>
#include <string>

#include <unistd.h>

#include "host/internal.h"

namespace host {
ModulePath g_modulePath;
} // namespace host

using host::g_modulePath;

namespace {

enum { HOST_ERROR_INSUFFICIENT_BUFFER = 122 };

/* Until a test names one, the host binary's own path. */
std::string DefaultModulePath()
{
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return std::string();
    return std::string(path, (size_t)n);
}

} // namespace

/* The path as the file system names it (UTF-8), or false with
   ERROR_FILE_NOT_FOUND when it fails. */
static bool ModulePathNow(std::string* path)
{
    std::lock_guard<std::mutex> lock(g_modulePath.lock);
    if (!g_modulePath.set) {
        g_modulePath.set = true;
        g_modulePath.path = DefaultModulePath();
    }
    if (g_modulePath.null) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    *path = g_modulePath.path;
    return true;
}

/* As Windows does it: a path that doesn't fit is cut to size - 1 units,
   terminated, and the result is size with ERROR_INSUFFICIENT_BUFFER. */
template <class Unit> static DWORD CopyModulePath(const std::basic_string<Unit>& path, Unit* buffer, DWORD size)
{
    if (size == 0 || !buffer) {
        SetLastError(HOST_ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        memcpy(buffer, path.data(), (size - 1) * sizeof(Unit));
        buffer[size - 1] = 0;
        SetLastError(HOST_ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(buffer, path.data(), path.size() * sizeof(Unit));
    buffer[path.size()] = 0;
    return (DWORD)path.size();
}

/* Every module handle names the one program. The ANSI form has '?' for each
   character the ANSI code page lacks, as Windows gives it, and a cut never splits
   a double-byte character: it ends before one that wouldn't fit whole. */
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    (void)module;
    std::string path;
    if (!ModulePathNow(&path)) return 0;
    bool exact;
    std::string ansi = host::Utf16ToAnsi(host::Utf8ToUtf16(path), &exact);
    if (ansi.size() >= size && size > 0) {
        size_t fits = 0;
        for (size_t i = 0; i < size - 1;) {
            size_t n = host::IsAnsiLeadByte((unsigned char)ansi[i]) ? 2 : 1;
            if (i + n > size - 1) break;
            i += n;
            fits = i;
        }
        DWORD result = CopyModulePath(ansi.substr(0, fits), buffer, size);
        SetLastError(HOST_ERROR_INSUFFICIENT_BUFFER);
        return result == fits ? size : result;
    }
    return CopyModulePath(ansi, buffer, size);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size)
{
    (void)module;
    std::string path;
    if (!ModulePathNow(&path)) return 0;
    return CopyModulePath(host::Utf8ToUtf16(path), buffer, size);
}

/* The calling program's own module only; a module by name is not found. */
HMODULE GetModuleHandleA(LPCSTR name)
{
    if (name) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return NULL;
    }
    return (HMODULE)(uintptr_t)0x400000;
}
