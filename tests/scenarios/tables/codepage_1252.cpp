/* The tool on a Windows whose ANSI code page is 1252, a Western European
   one, in a folder that code page can't name: the settings file is reached
   by its wide path and holds the keys as the ANSI calls write them on that
   system, the same Shift-JIS bytes as on any other, and reads back. Under
   Wine the whole check runs in en_US.UTF-8. */
#include "tests/scenarios/scenario.h"

ANSI_CODE_PAGE(1252);

namespace {

const int SESSION_SPEED = 400; /* 15 ms: the close wrote this session's values */

/* The keys written each once, as their bytes, at the start of a line. */
int LinesStartingWith(const std::string& text, const std::string& start)
{
    int n = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, start.size(), start) == 0) n++;
        at = end + 1;
    }
    return n;
}

} // namespace

ROW(CodePage1252, SettingsInAFolderItCantNameHoldTheKeysBytes, BOTH)
{
    if (!Require(UseAnsiCodePage(1252), "the tool runs with ANSI code page 1252")) return;
    /* "設定" in UTF-8: neither character is in code page 1252. */
    if (!Require(PlaceToolInFolderNamed("\xE8\xA8\xAD\xE5\xAE\x9A"), "the tool in a folder named 設定")) return;
    StoreAll({100, 80, 12, 0, 100, 7});
    if (!StartTool()) return;
    Check("count label, as stored", CountLabel(7), Label(ID_COUNT_LABEL));
    Check("left edge, as stored", 100, (int)DialogRect().left);
    Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, SESSION_SPEED);
    if (!Settle()) return;
    Check("exit code after the close", 0, CloseTool());
    std::string file = SettingsBytes();
    Note("the file: " + Shown(file));
    const char* keys[] = {SJIS_KEY_POSITION_X,      SJIS_KEY_POSITION_Y,   SJIS_KEY_RESTART_MINUTES,
                          SJIS_KEY_RESTART_ENABLED, SJIS_KEY_UPDATE_SPEED, SJIS_KEY_LAUNCH_COUNT};
    for (const char* key : keys)
        Check(std::string("lines of the key ") + Shown(key), 1, LinesStartingWith(file, std::string(key) + "="));
    Check("no key of question marks", std::string::npos, file.find('?'));
    Check("saved restart minutes", 12, Stored(SJIS_KEY_RESTART_MINUTES));
    Check("saved restart box", 0, Stored(SJIS_KEY_RESTART_ENABLED));
    Check("saved update speed", SESSION_SPEED, Stored(SJIS_KEY_UPDATE_SPEED));
    Check("saved launch count", 7, Stored(SJIS_KEY_LAUNCH_COUNT));
}
