/* The private-profile struct calls on a real file, in the text form Windows
   writes:

       [Section]<CR><LF>
       key=<hex digits of the bytes><checksum><CR><LF>

   The value is the block's bytes in memory order as uppercase hex, followed by
   one more byte, the sum of the block's bytes modulo 256. Names compare without
   case for ASCII letters; the second byte of a Shift-JIS character compares
   exactly. A write rewrites the file where it stands, as Windows does, with
   the other lines written back as Wine writes them, tidied (on Windows a
   process ended inside it can leave the file cut short; the layer ends a
   process only at a blocking call). Both open the file as the file calls do
   (files.cpp), sharing it for reading and writing: an open handle that
   shares it for reading only makes a write fail with
   ERROR_SHARING_VIOLATION, and one that shares it with no one a read too.

   The file's path is in code page 932 for the A calls and UTF-16 for the W
   calls; on disk it is UTF-8, as Linux names files. A path of MAX_PATH
   characters or more fails, as in a program without a long-path manifest:
   in the A calls with ERROR_FILENAME_EXCED_RANGE, as Windows' A calls do,
   in the W calls with ERROR_FILE_NOT_FOUND, as Wine's do. An A path with
   '?' or '*' (what GetModuleFileNameA gives for a character the code page
   lacks) names no file, as on Windows. The W calls keep the file in code
   page 932, as Windows keeps one the A calls made: section and key are
   converted. */
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/internal.h"

namespace {

std::mutex g_profileLock;

bool SameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (host::IsCp932LeadByte(x)) {
            /* a double-byte character: both bytes exactly */
            if (x != y) return false;
            if (i + 1 < a.size() && a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (host::AsciiLower((char)x) != host::AsciiLower((char)y)) {
            return false;
        }
    }
    return true;
}

std::string Trim(const std::string& s)
{
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return std::string();
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

/* The name of a "[name]" line, or false for any other line. */
bool SectionName(const std::string& line, std::string* name)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    if (close == std::string::npos) return false;
    *name = Trim(t.substr(1, close - 1));
    return true;
}

/* The key and value of a "key=value" line; comments and blank lines have none. */
bool KeyLine(const std::string& line, std::string* key, std::string* value)
{
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

struct Location {
    long section; /* index of the section's header line, or -1 */
    long key;     /* index of the key's line, or -1 */
    long last;    /* last non-blank line of the section */
};

Location Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key)
{
    Location at = {-1, -1, -1};
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string name;
        if (SectionName(lines[i], &name)) {
            if (at.section >= 0) break;
            if (SameName(name, section)) at.section = at.last = (long)i;
            continue;
        }
        if (at.section < 0) continue;
        if (!Trim(lines[i]).empty()) at.last = (long)i;
        std::string k, v;
        if (at.key < 0 && KeyLine(lines[i], &k, &v) && SameName(k, key)) at.key = (long)i;
    }
    return at;
}

/* A name without a folder, which Windows takes for a file of its own
   directory, is not offered: the calls fail. */
bool InAFolder(const std::string& name)
{
    return name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
}

const DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE;

/* The whole of an open file, from its start; false when it can't be read. */
bool ReadWhole(const host::FileRec& f, std::string* text)
{
    text->clear();
    char chunk[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(f.fd, chunk, sizeof chunk, at);
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(chunk, (size_t)n);
        at += n;
    }
}

/* Lines without their ends; a trailing CR goes with the LF. */
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/* Rewrites an open file where it stands: cut to nothing, then written. */
bool Rewrite(const host::FileRec& f, const std::string& text)
{
    if (ftruncate(f.fd, 0) != 0) return false;
    for (size_t done = 0; done < text.size();) {
        ssize_t n = pwrite(f.fd, text.data() + done, text.size() - done, (off_t)done);
        if (n <= 0) return false;
        done += (size_t)n;
    }
    return true;
}

/* The file opened for a profile call, or null with the last error set. */
std::shared_ptr<host::FileRec> Open(const std::string& path, bool write)
{
    DWORD error = 0;
    std::shared_ptr<host::FileRec> f = host::OpenFile(path, write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                                      kShared, write ? OPEN_ALWAYS : OPEN_EXISTING, &error);
    if (!f) SetLastError(error);
    return f;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

void RecordProfileCall(const char* call, LPCSTR section, LPCSTR key, UINT size)
{
    host::RecordCall("%s %s %s %u", call, section ? section : "(null)", key ? host::HexText(key).c_str() : "(null)",
                     size);
}

/* The UTF-8 path of an A call's file, or false for a name no file has. */
bool AnsiPath(LPCSTR file, std::string* path)
{
    std::string name = file;
    if (host::AnsiToUtf16(name).size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    if (name.find_first_of("?*") != std::string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    *path = host::AnsiToUtf8(name);
    return true;
}

/* Section and key in the file's code page, the ANSI one. */
std::string FileText(LPCWSTR text)
{
    bool exact;
    return host::Utf16ToAnsi(host::WideText(text), &exact);
}

BOOL GetStruct(const std::string& section, const std::string& key, LPVOID data, UINT size, const std::string& file)
{
    std::lock_guard<std::mutex> lock(g_profileLock);
    std::string text;
    if (!InAFolder(file)) return FALSE;
    std::shared_ptr<host::FileRec> f = Open(file, false);
    if (!f || !ReadWhole(*f, &text)) return FALSE;
    f.reset();
    std::vector<std::string> lines = SplitLines(text);
    Location at = Find(lines, section, key);
    if (at.key < 0) return FALSE;
    std::string k, value;
    KeyLine(lines[(size_t)at.key], &k, &value);
    if (value.size() != 2 * (uint64_t)size + 2) return FALSE;

    /* Like Windows, the block is filled as the digits are read, so a bad
       checksum fails with the buffer already written. */
    BYTE* out = (BYTE*)data;
    unsigned sum = 0;
    for (size_t i = 0; i <= size; ++i) {
        int hi = HexDigit(value[2 * i]), lo = HexDigit(value[2 * i + 1]);
        if (hi < 0 || lo < 0) return FALSE;
        BYTE b = (BYTE)(hi * 16 + lo);
        if (i == size) return b == (BYTE)sum ? TRUE : FALSE;
        out[i] = b;
        sum += b;
    }
    return FALSE;
}

BOOL WriteStruct(const std::string& section, const std::string& key, LPVOID data, UINT size, const std::string& file)
{
    const BYTE* in = (const BYTE*)data;
    BYTE sum = 0;
    for (UINT i = 0; i < size; ++i) sum = (BYTE)(sum + in[i]);
    std::string value = host::HexBytes(in, size) + host::HexBytes(&sum, 1);

    std::lock_guard<std::mutex> lock(g_profileLock);
    if (!InAFolder(file)) return FALSE;
    std::shared_ptr<host::FileRec> f = Open(file, true);
    std::string text;
    if (!f || !ReadWhole(*f, &text)) return FALSE;
    std::vector<std::string> lines = SplitLines(text);
    Location at = Find(lines, section, key);
    if (at.key >= 0) {
        std::string k, v;
        KeyLine(lines[(size_t)at.key], &k, &v);
        lines[(size_t)at.key] = k + "=" + value;
    } else if (at.section >= 0) {
        lines.insert(lines.begin() + at.last + 1, key + "=" + value);
    } else {
        lines.push_back("[" + section + "]");
        lines.push_back(key + "=" + value);
    }
    /* The rest is written back as Wine writes it: names and values without
       the blanks around them, and no blank lines. */
    std::string out;
    for (const std::string& line : lines) {
        std::string name, k, v, t = Trim(line);
        if (t.empty()) continue;
        if (SectionName(t, &name)) out += "[" + name + "]\r\n";
        else if (KeyLine(t, &k, &v)) out += k + "=" + v + "\r\n";
        else out += t + "\r\n";
    }
    return Rewrite(*f, out) ? TRUE : FALSE;
}

} // namespace

BOOL GetPrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file)
{
    RecordProfileCall("GetPrivateProfileStructA", section, key, size);
    std::string path;
    if (!section || !key || !data || !file || !*file || !AnsiPath(file, &path)) return FALSE;
    return GetStruct(section, key, data, size, path);
}

BOOL WritePrivateProfileStructA(LPCSTR section, LPCSTR key, LPVOID data, UINT size, LPCSTR file)
{
    RecordProfileCall("WritePrivateProfileStructA", section, key, size);
    /* Deleting a section (null key) or a key (null data) is not supported. */
    std::string path;
    if (!section || !key || !data || !file || !*file || !AnsiPath(file, &path)) return FALSE;
    return WriteStruct(section, key, data, size, path);
}

/* A W call's file, or false for a path too long for the calls. */
static bool WidePath(LPCWSTR file, std::string* path)
{
    std::u16string name = host::WideText(file);
    if (name.size() >= MAX_PATH) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return false;
    }
    *path = host::Utf16ToUtf8(name);
    return true;
}

BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file)
{
    std::string s = section ? FileText(section) : std::string(), k = key ? FileText(key) : std::string();
    RecordProfileCall("GetPrivateProfileStructW", section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, size);
    std::string path;
    if (!section || !key || !data || !file || !*file || !WidePath(file, &path)) return FALSE;
    return GetStruct(s, k, data, size, path);
}

BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file)
{
    std::string s = section ? FileText(section) : std::string(), k = key ? FileText(key) : std::string();
    RecordProfileCall("WritePrivateProfileStructW", section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, size);
    std::string path;
    if (!section || !key || !data || !file || !*file || !WidePath(file, &path)) return FALSE;
    return WriteStruct(s, k, data, size, path);
}
