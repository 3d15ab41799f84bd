/* The settings file: one section of 4-byte integers in the program's folder. */
#include "settings/settings_file.h"

#define SETTINGS_SECTION "Pellimora"
#define SETTINGS_EXTENSION ".dat"

/* Room for the longest path the platform hands back (MAX_PATH with its
   terminator) and the extension appended to it. */
static char SettingsPath[MAX_PATH + sizeof(SETTINGS_EXTENSION) - 1];
static bool SettingsPathComputed;

const char* SettingsFilePath(void)
{
    if (SettingsPathComputed) return SettingsPath;

    DWORD n = GetModuleFileNameA(NULL, SettingsPath, MAX_PATH);
    /* A path cut short to fit (the result is then the buffer size) names some
       other file; it counts as a failure, like no path at all. */
    if (n == 0 || n >= MAX_PATH) n = 0;
    SettingsPath[n] = '\0';

    /* Only the last extension goes. The search runs over folder names too and
       never looks at the first character. */
    for (DWORD i = n; i > 0; --i) {
        if (SettingsPath[i] == '.') {
            SettingsPath[i] = '\0';
            break;
        }
    }
    lstrcatA(SettingsPath, SETTINGS_EXTENSION);
    SettingsPathComputed = true;
    return SettingsPath;
}

bool WriteSettingStruct(const char* key, void* data, UINT size)
{
    return WritePrivateProfileStructA(SETTINGS_SECTION, key, data, size, SettingsFilePath()) == 1;
}

bool ReadSettingStruct(const char* key, void* data, UINT size)
{
    return GetPrivateProfileStructA(SETTINGS_SECTION, key, data, size, SettingsFilePath()) == 1;
}

bool WriteSetting(const char* key, int value)
{
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i) bytes[i] = (BYTE)((unsigned)value >> (8 * i));
    return WriteSettingStruct(key, bytes, sizeof(bytes));
}

int ReadSetting(const char* key, int defaultValue)
{
    BYTE bytes[4] = {0, 0, 0, 0};
    /* The platform may have filled the buffer before it failed. */
    if (!ReadSettingStruct(key, bytes, sizeof(bytes))) return defaultValue;
    return (int)((unsigned)bytes[0] | (unsigned)bytes[1] << 8 | (unsigned)bytes[2] << 16 | (unsigned)bytes[3] << 24);
}
