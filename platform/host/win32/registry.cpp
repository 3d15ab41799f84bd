/* The host registry: one in-memory tree under HKEY_CURRENT_USER. Key and value
   names compare case-insensitively, as on Windows; value data are kept as the
   exact bytes that were set, so a string is terminated only if its writer
   included the zero. */
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "host/internal.h"

namespace host {

Registry g_registry;

bool NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return (unsigned char)AsciiLower(x) < (unsigned char)AsciiLower(y);
    });
}

} // namespace host

using namespace host;

namespace {

/* Handles count up from here, clear of the range the rest of the layer uses,
   and are never reused, so a stale handle stays invalid after Reset. */
const uintptr_t FIRST_KEY_HANDLE = 0x70000000u;
uintptr_t g_nextHandle = FIRST_KEY_HANDLE;

std::vector<std::string> SplitPath(const char* path)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* p = path ? path : ""; *p; ++p) {
        if (*p == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

/* The key a handle names, or null. HKEY_CURRENT_USER is always open with full access. */
RegKey* Resolve(HKEY handle, REGSAM* access)
{
    if (handle == HKEY_CURRENT_USER) {
        if (access) *access = KEY_ALL_ACCESS;
        return &g_registry.currentUser;
    }
    auto it = g_registry.handles.find((uintptr_t)handle);
    if (it == g_registry.handles.end()) return nullptr;
    if (access) *access = it->second.access;
    return it->second.key;
}

} // namespace

RegKey* host::WalkKey(RegKey* from, const char* path, bool create, bool* created)
{
    RegKey* key = from;
    for (const std::string& name : SplitPath(path)) {
        auto it = key->children.find(name);
        if (it == key->children.end()) {
            if (!create) return nullptr;
            it = key->children.emplace(name, RegKey()).first;
            if (created) *created = true;
        }
        key = &it->second;
    }
    return key;
}

namespace {

HKEY NewHandle(RegKey* key, REGSAM access)
{
    uintptr_t value = g_nextHandle++;
    g_registry.handles[value] = OpenKey{key, access};
    return (HKEY)value;
}

} // namespace

void host::ResetRegistry()
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    g_registry.currentUser = RegKey();
    g_registry.handles.clear();
}

LSTATUS RegCreateKeyExA(HKEY parent, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options, REGSAM access,
                        LPSECURITY_ATTRIBUTES attributes, PHKEY result, LPDWORD disposition)
{
    (void)reserved;
    (void)className;
    (void)options;
    (void)attributes;
    host::RecordCall("RegCreateKeyExA %s 0x%X", subKey ? subKey : "(null)", (unsigned)access);
    std::lock_guard<std::mutex> hold(g_registry.lock);
    if (!result) return ERROR_INVALID_PARAMETER;
    RegKey* from = Resolve(parent, nullptr);
    if (!from) return ERROR_INVALID_HANDLE;
    if (g_faults.regCreateKey) return ERROR_ACCESS_DENIED;
    bool created = false;
    RegKey* key = WalkKey(from, subKey, true, &created);
    *result = NewHandle(key, access);
    if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyExA(HKEY parent, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    (void)options;
    std::lock_guard<std::mutex> hold(g_registry.lock);
    if (!result) return ERROR_INVALID_PARAMETER;
    RegKey* from = Resolve(parent, nullptr);
    if (!from) return ERROR_INVALID_HANDLE;
    RegKey* key = WalkKey(from, subKey, false, nullptr);
    if (!key) return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(key, access);
    return ERROR_SUCCESS;
}

/* As on Windows: the type is reported even when the data don't fit; a buffer
   too small gets ERROR_MORE_DATA with the needed size, and its contents are
   then undefined (here: the first bytes that fit, unterminated). */
LSTATUS RegQueryValueExA(HKEY handle, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    if (reserved) return ERROR_INVALID_PARAMETER;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    RegKey* key = Resolve(handle, &access);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    auto it = key->values.find(name ? name : "");
    if (it == key->values.end()) {
        if (type) *type = REG_NONE; /* as Wine answers */
        return ERROR_FILE_NOT_FOUND;
    }
    const RegValue& value = it->second;
    DWORD needed = (DWORD)value.bytes.size();
    if (type) *type = value.type;
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        memcpy(data, value.bytes.data(), *size);
        *size = needed;
        return ERROR_MORE_DATA;
    }
    memcpy(data, value.bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LSTATUS RegSetValueExA(HKEY handle, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    (void)reserved;
    std::lock_guard<std::mutex> hold(g_registry.lock);
    REGSAM access = 0;
    RegKey* key = Resolve(handle, &access);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
    if (!data && size) return ERROR_INVALID_PARAMETER;
    key->values[name ? name : ""] = RegValue{type, std::string((const char*)data, data ? size : 0)};
    return ERROR_SUCCESS;
}

/* The values in the order of their names, ignoring case. nameSize counts
   characters with the terminator going in and without it coming out; a name
   that doesn't fit gives ERROR_MORE_DATA. The data are not given here. */
LSTATUS RegEnumValueA(HKEY handle, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD dataSize)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    if (reserved || !name || !nameSize || data) return ERROR_INVALID_PARAMETER;
    REGSAM access = 0;
    RegKey* key = Resolve(handle, &access);
    if (!key) return ERROR_INVALID_HANDLE;
    if (!(access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
    if (index >= key->values.size()) return ERROR_NO_MORE_ITEMS;
    auto it = std::next(key->values.begin(), (long)index);
    if (it->first.size() + 1 > *nameSize) return ERROR_MORE_DATA;
    memcpy(name, it->first.c_str(), it->first.size() + 1);
    *nameSize = (DWORD)it->first.size();
    if (type) *type = it->second.type;
    if (dataSize) *dataSize = (DWORD)it->second.bytes.size();
    return ERROR_SUCCESS;
}

LSTATUS RegCloseKey(HKEY handle)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    if (handle == HKEY_CURRENT_USER) return ERROR_SUCCESS;
    return g_registry.handles.erase((uintptr_t)handle) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

/* The handles still open to it go with it: where Windows fails their calls
   with ERROR_KEY_DELETED and closes them, here every call, RegCloseKey too,
   fails with ERROR_INVALID_HANDLE. */
LSTATUS RegDeleteKeyA(HKEY parent, LPCSTR subKey)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    RegKey* from = Resolve(parent, nullptr);
    if (!from) return ERROR_INVALID_HANDLE;
    std::vector<std::string> parts = SplitPath(subKey);
    if (parts.empty()) return ERROR_INVALID_PARAMETER;
    RegKey* owner = from;
    for (size_t i = 0; i + 1 < parts.size() && owner; i++) {
        auto it = owner->children.find(parts[i]);
        owner = it == owner->children.end() ? nullptr : &it->second;
    }
    auto it = owner ? owner->children.find(parts.back()) : std::map<std::string, RegKey, NoCaseLess>::iterator();
    if (!owner || it == owner->children.end()) return ERROR_FILE_NOT_FOUND;
    if (!it->second.children.empty()) return ERROR_ACCESS_DENIED;
    for (auto h = g_registry.handles.begin(); h != g_registry.handles.end();)
        h = h->second.key == &it->second ? g_registry.handles.erase(h) : std::next(h);
    owner->children.erase(it);
    return ERROR_SUCCESS;
}
