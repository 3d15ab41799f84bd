/* Test controls of the host registry: what a test sets up in it and reads
   back. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

// Sets up and inspects the registry tree below g_registry.currentUser. Reads walk a path without
// creating it, while the setters create what is missing and all end in SetRegistryValue. The lock
// is taken inside, so a caller must not hold it.
bool RegistryKeyExists(const std::string& path)
{
    return RegistryValueCount(path) >= 0;
}

int RegistryValueCount(const std::string& path)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    RegKey* key = WalkKey(&g_registry.currentUser, path.c_str(), false, nullptr);
    // A key without values gives 0, which RegistryKeyExists still counts as existing.
    return key ? (int)key->values.size() : -1;
}

int OpenRegistryKeys()
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    return (int)g_registry.handles.size();
}

void SetRegistryValue(const std::string& path, const char* name, DWORD type, const std::string& bytes)
{
    std::lock_guard<std::mutex> hold(g_registry.lock);
    RegKey* key = WalkKey(&g_registry.currentUser, path.c_str(), true, nullptr);
    key->values[name ? name : ""] = RegValue{type, bytes};
}

void SetRegistryString(const std::string& path, const char* name, const std::string& text)
{
    // The extra byte is the zero behind c_str(): "abc" is stored as 4 bytes.
    SetRegistryValue(path, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

void SetRegistryDword(const std::string& path, const char* name, DWORD value)
{
    SetRegistryValue(path, name, REG_DWORD, std::string((const char*)&value, sizeof value));
}

} // namespace hostctl
