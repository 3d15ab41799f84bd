/* Files by their wide paths, which name Linux files in UTF-8 as the profile
   calls' paths do: opened whole to read or to write, from the start, with
   the sharing not looked at. A folder opens as no file, as on Windows
   without backup semantics. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/internal.h"

host::FileRec::~FileRec()
{
    if (fd >= 0) close(fd);
}

namespace {

std::string LinuxPath(LPCWSTR path)
{
    return host::Utf16ToUtf8(host::WideText(path));
}

DWORD ErrorOf(int error)
{
    switch (error) {
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    default: return ERROR_FILE_NOT_FOUND;
    }
}

} // namespace

using namespace host;

/* OPEN_EXISTING and CREATE_ALWAYS only; GENERIC_WRITE writes, else reads. */
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile)
{
    (void)share;
    (void)attributes;
    (void)flags;
    (void)templateFile;
    if (!path || (disposition != OPEN_EXISTING && disposition != CREATE_ALWAYS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string name = LinuxPath(path);
    struct stat st;
    if (stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int mode = (access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
    if (disposition == CREATE_ALWAYS) mode |= O_CREAT | O_TRUNC;
    int fd = open(name.c_str(), mode | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetLastError(ErrorOf(errno));
        return INVALID_HANDLE_VALUE;
    }
    Lock lk(g_lock);
    HANDLE h = NewKernelHandle(lk, nullptr, nullptr, access);
    FindKernelHandle(lk, h)->file = std::make_shared<FileRec>();
    FindKernelHandle(lk, h)->file->fd = fd;
    return h;
}

namespace {

/* One read or write on the descriptor behind a file handle, from where the
   last one ended; *done is the bytes moved. */
BOOL Transfer(HANDLE file, bool write, void* buffer, DWORD size, LPDWORD done)
{
    if (done) *done = 0;
    std::shared_ptr<FileRec> f; /* kept open while the call runs */
    {
        Lock lk(g_lock);
        KernelHandle* h = FindKernelHandle(lk, file);
        if (h) f = h->file;
    }
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ssize_t n = write ? ::write(f->fd, buffer, size) : ::read(f->fd, buffer, size);
    if (n < 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (done) *done = (DWORD)n;
    return TRUE;
}

} // namespace

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped)
{
    (void)overlapped;
    return Transfer(file, false, buffer, size, read);
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped)
{
    (void)overlapped;
    return Transfer(file, true, const_cast<void*>(buffer), size, written);
}

/* A folder, or a plain file, which is marked for archiving as a file made
   or written on Windows is; the other attributes are not kept. */
DWORD GetFileAttributesW(LPCWSTR path)
{
    struct stat st;
    if (!path || stat(LinuxPath(path).c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_FILE_ATTRIBUTES;
    }
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES attributes)
{
    (void)attributes;
    if (!path || mkdir(LinuxPath(path).c_str(), 0755) != 0) {
        SetLastError(path ? ErrorOf(errno) : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
