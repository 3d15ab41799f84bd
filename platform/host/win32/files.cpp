/* Files by their wide paths, which name Linux files in UTF-8 as the profile
   calls' paths do: opened to read, to write or both, from the start, and
   shared as Windows shares them. Every open holds the access it was made
   for and the sharing it allows, and a later open of the same file that one
   of them doesn't allow fails with ERROR_SHARING_VIOLATION, the file left as
   it was. A folder opens as no file, as on Windows without backup
   semantics. */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/internal.h"

namespace host {

namespace {

/* The files open now, by their device and inode: a leaf lock of its own. */
struct OpenFiles {
    std::mutex lock;
    std::multimap<std::pair<uint64_t, uint64_t>, const FileRec*> byId;
};
OpenFiles g_open;

bool Reads(DWORD access)
{
    return (access & GENERIC_READ) != 0;
}
bool Writes(DWORD access)
{
    return (access & GENERIC_WRITE) != 0;
}

/* Whether an open with access and share may stand beside one already made:
   each must allow what the other does. */
bool SharesWith(const FileRec& open, DWORD access, DWORD share)
{
    if (Reads(access) && !(open.share & FILE_SHARE_READ)) return false;
    if (Writes(access) && !(open.share & FILE_SHARE_WRITE)) return false;
    if (Reads(open.access) && !(share & FILE_SHARE_READ)) return false;
    if (Writes(open.access) && !(share & FILE_SHARE_WRITE)) return false;
    return true;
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

FileRec::~FileRec()
{
    if (fd < 0) return;
    {
        std::lock_guard<std::mutex> g(g_open.lock);
        auto range = g_open.byId.equal_range({dev, ino});
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second == this) {
                g_open.byId.erase(it);
                break;
            }
        }
    }
    close(fd);
}

std::shared_ptr<FileRec> OpenFile(const std::string& path, DWORD access, DWORD share, DWORD disposition, DWORD* error)
{
    struct stat st;
    bool exists = stat(path.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }
    if (!exists && disposition == OPEN_EXISTING) {
        *error = ErrorOf(errno);
        return nullptr;
    }
    /* Held from the sharing's check to the file's entry, so that two opens
       can't both pass it. */
    std::lock_guard<std::mutex> g(g_open.lock);
    if (exists) {
        auto range = g_open.byId.equal_range({(uint64_t)st.st_dev, (uint64_t)st.st_ino});
        for (auto it = range.first; it != range.second; ++it) {
            if (!SharesWith(*it->second, access, share)) {
                *error = ERROR_SHARING_VIOLATION;
                return nullptr;
            }
        }
    }
    int mode = Reads(access) && Writes(access) ? O_RDWR : Writes(access) ? O_WRONLY : O_RDONLY;
    if (disposition != OPEN_EXISTING) mode |= O_CREAT;
    if (disposition == CREATE_ALWAYS) mode |= O_TRUNC;
    int fd = open(path.c_str(), mode | O_CLOEXEC, 0644);
    if (fd < 0 || fstat(fd, &st) != 0) {
        *error = ErrorOf(errno);
        if (fd >= 0) close(fd);
        return nullptr;
    }
    auto f = std::make_shared<FileRec>();
    f->fd = fd;
    f->access = access;
    f->share = share;
    f->dev = (uint64_t)st.st_dev;
    f->ino = (uint64_t)st.st_ino;
    g_open.byId.insert({{f->dev, f->ino}, f.get()});
    return f;
}

} // namespace host

using namespace host;

/* OPEN_EXISTING, CREATE_ALWAYS and OPEN_ALWAYS. */
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES attributes, DWORD disposition,
                   DWORD flags, HANDLE templateFile)
{
    (void)attributes;
    (void)flags;
    (void)templateFile;
    if (!path || (disposition != OPEN_EXISTING && disposition != CREATE_ALWAYS && disposition != OPEN_ALWAYS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    DWORD error = 0;
    std::shared_ptr<FileRec> f = OpenFile(Utf16ToUtf8(WideText(path)), access, share, disposition, &error);
    if (!f) {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    Lock lk(g_lock);
    HANDLE h = NewKernelHandle(lk, nullptr, nullptr, access);
    FindKernelHandle(lk, h)->file = f;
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

std::string LinuxPath(LPCWSTR path)
{
    return Utf16ToUtf8(WideText(path));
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
