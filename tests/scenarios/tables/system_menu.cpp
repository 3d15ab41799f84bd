/* The system menu as the start-up reworks it, against the one the platform
   gave the dialog: Start, Stop and a separator carrying a popup of the
   entries that stood ahead of Close (reversed, each "DummyItem" under its old
   id, separators too, submenus dropped), then Close and every entry after it
   unchanged; and the top level stays so through a run. Under Wine the menu is
   read inside the tool by the probe build, since another process's system
   menu can't be read there. How the entries follow the run state is the
   RunControls scenario. */
#include "tests/scenarios/scenario.h"

namespace {

#define START_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x5E\x81\x5B\x83\x67" /* 高速化スタート */
#define STOP_TEXT "\x8D\x82\x91\xAC\x89\xBB\x83\x58\x83\x67\x83\x62\x83\x76"  /* 高速化ストップ */
const UINT CLOSE = 0xF060;                                                    /* SC_CLOSE */
const UINT DEFAULT_ITEM = 0x1000; /* MFS_DEFAULT, which the host layer does not name */

std::string Describe(const MenuItem& m)
{
    char head[96];
    snprintf(head, sizeof head, "id 0x%X wID 0x%X type 0x%X state 0x%X%s ", m.id, m.wID, m.type, m.state,
             m.submenu ? " submenu" : "");
    return head + Shown(m.text);
}
std::string Describe(const std::vector<MenuItem>& menu)
{
    std::string out;
    for (const MenuItem& m : menu) out += "\n    " + Describe(m);
    return out;
}
/* The same entry: id, type, submenu, text and whether it is the default. */
std::string Entry(const MenuItem& m)
{
    char head[64];
    snprintf(head, sizeof head, "id 0x%X type 0x%X%s%s ", m.id, m.type, m.submenu ? " submenu" : "",
             (m.state & DEFAULT_ITEM) ? " default" : "");
    return head + Shown(m.text);
}

void ExpectReworked(const std::vector<MenuItem>& before, const std::vector<MenuItem>& after,
                    const std::vector<MenuItem>& popup)
{
    size_t close = 0;
    while (close < before.size() && before[close].id != CLOSE) close++;
    if (!Require(close < before.size(), "the platform's menu has Close")) return;
    size_t tail = before.size() - close; /* Close and what follows it */
    if (!Check("top-level entries", 3 + tail, after.size())) return;
    Check("entry 0", Entry(MenuItem{ID_START, ID_START, MFT_STRING, 0, false, START_TEXT, {}}), Entry(after[0]));
    Check("entry 1", Entry(MenuItem{ID_STOP, ID_STOP, MFT_STRING, 0, false, STOP_TEXT, {}}), Entry(after[1]));
    Check("entry 2 is a separator", true, (after[2].type & MFT_SEPARATOR) != 0);
    Check("entry 2 carries the popup", true, after[2].submenu);
    for (size_t i = 0; i < tail; i++)
        Check("entry " + std::to_string(3 + i) + " as the platform's " + std::to_string(close + i),
              Entry(before[close + i]), Entry(after[3 + i]));
    /* Every entry ahead of Close but submenus, last first. */
    std::vector<std::string> want, got;
    for (size_t i = close; i-- > 0;)
        if (before[i].id != (UINT)-1)
            want.push_back(Describe(MenuItem{before[i].id, before[i].id, MFT_STRING, 0, false, "DummyItem", {}}));
    for (const MenuItem& m : popup)
        got.push_back(Describe(MenuItem{m.id, m.wID, m.type, m.state, m.submenu, m.text, {}}));
    Check("popup entries", want.size(), got.size());
    for (size_t i = 0; i < want.size() && i < got.size(); i++) {
        /* GetMenuItemID answers wID for a plain entry. */
        std::string expected = want[i];
        Check("popup entry " + std::to_string(i), expected, got[i]);
    }
}

void Reworked()
{
    std::vector<MenuItem> before = PlatformSystemMenu(), after = SystemMenu(), popup = SystemMenuPopup();
    Note("the platform's system menu:" + Describe(before));
    Note("after the start-up:" + Describe(after));
    Note("the popup:" + Describe(popup));
    ExpectReworked(before, after, popup);
}

/* Idle, running and idle again, the top level keeps its entries. */
void ThroughARun()
{
    std::vector<MenuItem> first = SystemMenu();
    auto same = [&first](const std::string& when) {
        std::vector<MenuItem> now = SystemMenu();
        if (!Check(when + ": top-level entries", first.size(), now.size())) return;
        for (size_t i = 0; i < now.size(); i++)
            Check(when + ": entry " + std::to_string(i), Entry(first[i]), Entry(now[i]));
    };
    PickMenu(ID_START);
    if (!Require(RunShown(true, 5000), "Start from the menu starts the run")) return;
    Settle();
    same("running");
    PickMenu(ID_STOP);
    if (!Require(RunShown(false, 5000), "Stop from the menu stops it")) return;
    Settle();
    same("stopped");
}

/* The tool with the probe and a pet started by hand, so that a run holds
   still until stopped; then the steps, then the close. */
void WithTheMenu(void (*steps)())
{
    UseMenuProbe();
    if (!APetRunsByHand()) return;
    if (!StartTool()) return;
    steps();
    Check("exit code after the close", 0, CloseTool());
}

} // namespace

ROW(SystemMenu, ReworkedFromThePlatformsOwn, BOTH)
{
    WithTheMenu(Reworked);
}
ROW(SystemMenu, TopLevelKeepsItsEntriesThroughARun, BOTH)
{
    WithTheMenu(ThroughARun);
}
