/* The private-profile struct calls on a real file, in the text form Windows
   writes:

       [Section]<CR><LF>
       key=<hex digits of the bytes><checksum><CR><LF>

   The value is the block's bytes in memory order as uppercase hex, followed by
   one more byte, the sum of the block's bytes modulo 256. Names compare without
   case for ASCII letters; the second byte of a Shift-JIS character compares
   exactly. A write replaces the whole file by renaming a finished copy over it,
   so a crash mid-write leaves the old file; it writes the other lines back
   as Wine does, tidied.

   The file's path is in code page 932 for the A calls and UTF-16 for the W
   calls; on disk it is UTF-8, as Linux names files. An A path with '?' or
   '*' (what GetModuleFileNameA gives for a character the code page lacks)
   names no file, as on Windows. The W calls keep the file in code page 932,
   as Windows keeps one the A calls made: section and key are converted. */
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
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

/* The whole file, or false when it's missing or unreadable. */
bool ReadFile(const std::string& path, std::string* text)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    text->clear();
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) text->append(chunk, n);
    bool ok = !ferror(f);
    fclose(f);
    return ok;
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

/* Writes a finished copy beside the file and renames it over the file. */
bool ReplaceFile(const std::string& path, const std::string& text)
{
    static unsigned counter;
    std::string temp = path + ".~" + std::to_string(getpid()) + "." + std::to_string(++counter);
    FILE* f = fopen(temp.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = fclose(f) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) remove(temp.c_str());
    return ok;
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
    if (!InAFolder(file) || !ReadFile(file, &text)) return FALSE;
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
    const std::string& path = file;
    std::string text;
    if (!ReadFile(path, &text)) {
        if (access(path.c_str(), F_OK) == 0) return FALSE; /* there but unreadable */
        text.clear();
    }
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
    return ReplaceFile(path, out) ? TRUE : FALSE;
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

BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file)
{
    std::string s = section ? FileText(section) : std::string(), k = key ? FileText(key) : std::string();
    RecordProfileCall("GetPrivateProfileStructW", section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, size);
    if (!section || !key || !data || !file || !*file) return FALSE;
    return GetStruct(s, k, data, size, host::Utf16ToUtf8(host::WideText(file)));
}

BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR file)
{
    std::string s = section ? FileText(section) : std::string(), k = key ? FileText(key) : std::string();
    RecordProfileCall("WritePrivateProfileStructW", section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, size);
    if (!section || !key || !data || !file || !*file) return FALSE;
    return WriteStruct(s, k, data, size, host::Utf16ToUtf8(host::WideText(file)));
}
