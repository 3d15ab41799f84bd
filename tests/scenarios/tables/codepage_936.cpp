/* The tool on a Windows whose ANSI code page is 936, Simplified Chinese: a
   double-byte code page in which the Shift-JIS bytes of the tool's texts
   are other characters. In a folder that code page can't name, the settings
   file holds the keys as their Shift-JIS bytes and reads back; and every
   text the tool shows reads as on a Japanese system. Under Wine the whole
   check runs in zh_CN.UTF-8. */
#include "tests/scenarios/codepages.h"

ANSI_CODE_PAGE(936);

/* "설정", Korean: code page 936 has no Hangul. */
ROW(CodePage936, SettingsInAFolderItCantNameHoldTheKeysBytes, BOTH)
{
    SettingsKeepTheirBytes(936, "\xEC\x84\xA4\xEC\xA0\x95");
}
ROW(CodePage936, EveryTextReadsAsOnAJapaneseSystem, BOTH)
{
    TextsReadAsOnAJapaneseSystem(936);
}
