/* The tool on a Windows whose ANSI code page is 1252, a Western European
   one: in a folder that code page can't name, the settings file holds the
   keys as the ANSI calls write them on that system, the same Shift-JIS
   bytes as on any other, and reads back; and every text it shows reads as
   on a Japanese system. Under Wine the whole check runs in en_US.UTF-8. */
#include "tests/scenarios/codepages.h"

ANSI_CODE_PAGE(1252);

/* "設定": neither character is in code page 1252. */
ROW(CodePage1252, SettingsInAFolderItCantNameHoldTheKeysBytes, BOTH)
{
    SettingsKeepTheirBytes(1252, "\xE8\xA8\xAD\xE5\xAE\x9A");
}
ROW(CodePage1252, EveryTextReadsAsOnAJapaneseSystem, BOTH)
{
    TextsReadAsOnAJapaneseSystem(1252);
}
