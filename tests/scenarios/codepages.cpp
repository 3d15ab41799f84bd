/* The tool on a system whose ANSI code page is not 932: what it stores and
   what it shows. */
#include "tests/scenarios/codepages.h"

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

bool OnCodePage(UINT codePage)
{
    return Require(UseAnsiCodePage(codePage), "the tool runs with ANSI code page " + std::to_string(codePage));
}

/* The dialog's windows in creation order, as a Japanese system shows them
   once the start-up has run with no settings file: 10 ms, 5 pets, 30
   minutes. The two scroll bars have no text. */
const char16_t CAPTION[] = u"Kelo!!ペットランチャー 早送り機";
const char16_t* const CONTROL_TEXTS[] = {
    u"高速化スタート", u"ランチャー整列", u"Slider1",  u"10 ms / 回", u"更新速度 ：",
    u"高速化ストップ", u"5 個",           u"起動個数", u"",           u"指定時間おきに、ランチャーを再起動させる",
    u"起動時間",       u"30 分",          u"",
};
const size_t CONTROL_COUNT = sizeof CONTROL_TEXTS / sizeof CONTROL_TEXTS[0];
const char16_t CAPTION_ARRANGE[] = u"ランチャー整列";
const char16_t CAPTION_STACK[] = u"ﾗﾝﾁｬｰを重ねる";
const char16_t START_ENTRY[] = u"高速化スタート";
const char16_t STOP_ENTRY[] = u"高速化ストップ";

} // namespace

void SettingsKeepTheirBytes(UINT codePage, const char* folderUtf8)
{
    if (!OnCodePage(codePage)) return;
    if (!Require(PlaceToolInFolderNamed(folderUtf8), std::string("the tool in a folder named ") + folderUtf8)) return;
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

void TextsReadAsOnAJapaneseSystem(UINT codePage)
{
    if (!OnCodePage(codePage)) return;
    UseMenuProbe();
    if (!StartTool()) return;
    Check("caption", std::u16string(CAPTION), DialogFacts().textW);
    std::vector<WindowFacts> children = DialogChildren();
    Check("controls", CONTROL_COUNT, children.size());
    for (size_t i = 0; i < CONTROL_COUNT && i < children.size(); ++i)
        Check("control " + std::to_string(i + 1) + " (id " + std::to_string(children[i].id) + ")",
              std::u16string(CONTROL_TEXTS[i]), children[i].textW);

    /* The caption names the next press: a stack, then an arrange again. */
    const char16_t* captions[] = {CAPTION_STACK, CAPTION_ARRANGE};
    for (int press = 0; press < 2; ++press) {
        std::u16string expected = captions[press];
        Press(ID_LAYOUT);
        WaitFor([&expected] { return WideLabel(ID_LAYOUT) == expected; }, 10000);
        Check("layout button after press " + std::to_string(press + 1), expected, WideLabel(ID_LAYOUT));
    }

    std::vector<MenuItem> menu = SystemMenu();
    if (Check("system menu entries at least", true, menu.size() >= 2)) {
        Check("menu entry 0", std::u16string(START_ENTRY), menu[0].textW);
        Check("menu entry 1", std::u16string(STOP_ENTRY), menu[1].textW);
    }
    Check("exit code after the close", 0, CloseTool());
}
