/* A module's compiled resources: the bytes of a .res file, as windres writes
   it for an exe, handed over with the program's entry and read entry by
   entry. */
#include <iconv.h>

#include "host/internal.h"

namespace host {

namespace {

uint32_t U32(const unsigned char* p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

uint16_t U16(const unsigned char* p)
{
    return (uint16_t)(p[0] | (p[1] << 8));
}

/* An ordinal (0xFFFF, id) or a NUL-terminated UTF-16 name; -1 for a name. */
size_t ReadId(const unsigned char* p, int* ordinal)
{
    if (U16(p) == 0xFFFF) {
        *ordinal = U16(p + 2);
        return 4;
    }
    size_t n = 0;
    while (U16(p + n)) n += 2;
    *ordinal = -1;
    return n + 2;
}

} // namespace

bool FindResource(Lock& lk, HINSTANCE instance, int type, int name, const unsigned char** data, size_t* size)
{
    RequireWorldLock(lk);
    const unsigned char* res = nullptr;
    size_t total = 0;
    for (auto& kv : g_processes) {
        if (instance && kv.second->instance == instance) {
            res = kv.second->resources;
            total = kv.second->resourcesSize;
        }
    }
    size_t off = 0;
    while (res && off + 8 <= total) {
        const unsigned char* e = res + off;
        uint32_t dataSize = U32(e), headerSize = U32(e + 4);
        if (headerSize < 8 || off + headerSize + dataSize > total) return false;
        int t, n;
        size_t p = 8;
        p += ReadId(e + p, &t);
        p += ReadId(e + p, &n);
        if (t == type && n == name) {
            *data = e + headerSize;
            *size = dataSize;
            return true;
        }
        off = (off + headerSize + dataSize + 3) & ~(size_t)3;
    }
    return false;
}

std::string FromUtf16(const uint16_t* s, size_t n)
{
    iconv_t cd = iconv_open("CP932", "UTF-16LE");
    if (cd == (iconv_t)-1) return std::string();
    std::string in((const char*)s, n * 2);
    std::string out(n * 2 + 4, '\0');
    char* ip = &in[0];
    char* op = &out[0];
    size_t il = in.size(), ol = out.size();
    iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    out.resize(out.size() - ol);
    return out;
}

} // namespace host
