/* Test controls of the host registry: what a test sets up in it and reads
   back. */
#include "host/internal.h"
#include "host/testctl.h"

using namespace host;

namespace hostctl {

bool RegistryKeyExists(const std::string& path)
{
    return RegistryValuesAt(path) >= 0;
}

int RegistryValueCount(const std::string& path)
{
    return RegistryValuesAt(path);
}

int OpenRegistryKeys()
{
    return OpenRegistryKeyCount();
}

void SetRegistryString(const std::string& path, const char* name, const std::string& text)
{
    SetRegistryData(path, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

void SetRegistryValue(const std::string& path, const char* name, DWORD type, const std::string& bytes)
{
    SetRegistryData(path, name, type, bytes);
}

void SetRegistryDword(const std::string& path, const char* name, DWORD value)
{
    SetRegistryData(path, name, REG_DWORD, std::string((const char*)&value, sizeof value));
}

} // namespace hostctl
