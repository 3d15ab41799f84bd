/* The program's own file name, as GetModuleFileNameA reports it. */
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

/* Every module handle names the one program. As Windows does it: a path that
   doesn't fit is cut to size - 1 characters, terminated, and the result is
   size with ERROR_INSUFFICIENT_BUFFER. */
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size)
{
    (void)module;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(g_modulePath.lock);
        if (!g_modulePath.set) {
            g_modulePath.set = true;
            g_modulePath.path = DefaultModulePath();
        }
        if (g_modulePath.null) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return 0;
        }
        path = g_modulePath.path;
    }
    if (size == 0 || !buffer) {
        SetLastError(HOST_ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() >= size) {
        memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        SetLastError(HOST_ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = '\0';
    return (DWORD)path.size();
}
