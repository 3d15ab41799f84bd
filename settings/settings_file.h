/* The settings file next to the program: one section of 4-byte integer keys. */
#ifndef SETTINGS_SETTINGS_FILE_H
#define SETTINGS_SETTINGS_FILE_H

#include "platform/platform.h"

/* Keys, as Shift-JIS bytes. */
#define KEY_POSITION_X "\x88\xCA\x92\x75X"                     /* 位置X */
#define KEY_POSITION_Y "\x88\xCA\x92\x75Y"                     /* 位置Y */
#define KEY_RESTART_MINUTES "\x8B\x4E\x93\xAE\x8E\x9E\x8A\xD4" /* 起動時間 */
#define KEY_RESTART_ENABLED "\x8D\xC4\x8B\x4E\x93\xAE"         /* 再起動 */
#define KEY_UPDATE_SPEED "\x8D\x58\x90\x56\x91\xAC\x93\x78"    /* 更新速度 */
#define KEY_LAUNCH_COUNT "\x8B\x4E\x93\xAE\x8C\xC2\x90\x94"    /* 起動個数 */

/* The program's path with its file name's last extension replaced by ".dat"
   (appended to a name without one); computed on the first call, valid for
   the rest of the run. */
const char* SettingsFilePath(void);

/* The file for this copy of the tool alone, against other copies of one
   folder: every read and write takes it for its own call, and a close takes
   it once around all its writes, so that the last copy to close leaves its
   keys whole. Nothing that sends a message runs while it is held. Taken
   again by the holder, it nests. The result is for GiveBackSettingsFile:
   false when it could not be had (then the file is used without it). */
bool TakeSettingsFile(void);
void GiveBackSettingsFile(bool taken);
/* Begins a sequence of reads or writes (the start-up's, the close's) that
   waits for the file budgetMs in all: once that has run out, each later take
   of the sequence tries without waiting. Outside a sequence no take waits. */
void BeginSettingsSequence(DWORD budgetMs);

bool WriteSetting(const char* key, int value);
/* The stored integer, or defaultValue when the key can't be read. */
int ReadSetting(const char* key, int defaultValue);

#endif
