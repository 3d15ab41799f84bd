/* Cross-check of the settings file with the platform's own profile calls.
   Usage: check_settings <golden file>
   Writes the six keys through WriteSetting next to this program (the
   settings path rule applies to the driver too), compares the bytes with the
   golden file that the host layer's tests also compare against, and checks
   what the reads accept and reject. Prints one line per check; the exit code
   is the number of failed checks. */
#include <stdio.h>
#include <string.h>

#include <string>

#include "settings/settings_file.h"

static int Failures;

static void Check(bool ok, const char* what)
{
    printf("%s %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++Failures;
}

static bool ReadAll(const char* path, std::string* text)
{
    FILE* f = fopen(path, "rb");
    if (!f) return false;
    char chunk[4096];
    size_t n;
    text->clear();
    while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0) text->append(chunk, n);
    fclose(f);
    return true;
}

static void Put(const char* path, const char* text)
{
    FILE* f = fopen(path, "wb");
    if (!f) return;
    fputs(text, f);
    fclose(f);
}

/* The golden file of the host suite, found from this driver's place in
   build/win32/drivers/ when the runner doesn't name it. */
static std::string GoldenPath(int argc, char** argv)
{
    if (argc == 2) return argv[1];
    char self[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, self, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return std::string();
    char* slash = strrchr(self, '\\');
    if (slash) *slash = '\0';
    return std::string(self) + "\\..\\..\\..\\tests\\data\\settings_golden.dat";
}

/* check_settings [GOLDEN] or, from the runner, check_settings APP_EXE PET_EXE. */
int main(int argc, char** argv)
{
    std::string goldenPath = GoldenPath(argc, argv);
    std::string golden;
    if (!ReadAll(goldenPath.c_str(), &golden)) {
        printf("FAIL cannot read the golden file %s\n", goldenPath.c_str());
        return 100;
    }

    const char* path = SettingsFilePath();
    printf("settings file: %s\n", path);
    DeleteFileA(path);

    /* The values of the golden file, in the close sequence's order. */
    bool wrote = WriteSetting(KEY_POSITION_X, -1);
    wrote = WriteSetting(KEY_POSITION_Y, 0x12345678) && wrote;
    wrote = WriteSetting(KEY_RESTART_MINUTES, 30) && wrote;
    wrote = WriteSetting(KEY_RESTART_ENABLED, 1) && wrote;
    wrote = WriteSetting(KEY_UPDATE_SPEED, 333) && wrote;
    wrote = WriteSetting(KEY_LAUNCH_COUNT, 100) && wrote;
    Check(wrote, "six writes succeed");

    std::string written;
    Check(ReadAll(path, &written) && written == golden, "file bytes equal the golden file");
    if (written != golden) {
        printf("---- written (%u bytes)\n", (unsigned)written.size());
        fwrite(written.data(), 1, written.size(), stdout);
        printf("----\n");
    }

    Check(ReadSetting(KEY_POSITION_X, 7) == -1, "reads -1 back");
    Check(ReadSetting(KEY_POSITION_Y, 7) == 0x12345678, "reads 0x12345678 back");
    Check(ReadSetting(KEY_LAUNCH_COUNT, 7) == 100, "reads 100 back");

    WriteSetting(KEY_UPDATE_SPEED, 500);
    Check(ReadSetting(KEY_UPDATE_SPEED, 7) == 500, "a second write replaces the value");

    /* Damaged values: each makes the read fail, so the default comes back. */
    const struct {
        const char* text;
        bool ok;
        int value;
        const char* what;
    } cases[] = {
        {"[Pellimora]\r\nK=fffffffffc\r\n", true, -1, "lowercase hex is accepted"},
        {"[Pellimora]\nK=7856341214\n", true, 0x12345678, "LF line ends are accepted"},
        {"[Pellimora]\r\nK=7856341215\r\n", false, 7, "a bad checksum fails"},
        {"[Pellimora]\r\nK=010001\r\n", false, 7, "a 2-byte block fails"},
        {"[Pellimora]\r\nK=785634120000000014\r\n", false, 7, "an 8-byte block fails"},
        {"[Pellimora]\r\nK=785634121\r\n", false, 7, "one digit short fails"},
        {"[Other]\r\nK=7856341214\r\n", false, 7, "another section fails"},
        {"", false, 7, "an empty file fails"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        Put(path, cases[i].text);
        BYTE block[4] = {0, 0, 0, 0};
        bool ok = ReadSettingStruct("K", block, 4);
        Check(ok == cases[i].ok && ReadSetting("K", 7) == cases[i].value, cases[i].what);
    }

    /* Key names compare without case. Under code page 932 the second byte of
       a double-byte character is no letter; under 1252 it is. Reported only. */
    DeleteFileA(path);
    WriteSetting("\x8D\x58", 1);
    WriteSetting("\x8D\x78", 2);
    printf("info code page %u: keys 8D58 and 8D78 are %s\n", GetACP(),
           ReadSetting("\x8D\x58", 7) == 1 ? "distinct" : "the same key");

    DeleteFileA(path);
    Check(ReadSetting(KEY_LAUNCH_COUNT, 5) == 5, "no file gives the default");
    printf("%d failed\n", Failures);
    return Failures;
}
