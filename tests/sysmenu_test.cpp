// The reworked system menu for the menu shapes a window can start with
// other than the dialog's own (which the SystemMenu scenario holds on both
// platforms, texts and states included): what ends at the top level and in
// the popup, and the calls the rework makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sysmenu.h"
#include "host/testctl.h"
#include "tests/scenarios/scenario.h"

namespace {

const UINT SEP = 0;           // a separator in a shape
const UINT SUB = 0xFFFFFFFFu; // an entry that opens a submenu
const UINT A = 0x1111, B = 0x2222;

struct ShapeCase {
    const char* name;
    std::vector<UINT> before; // top level before the rework
    std::vector<UINT> popup;  // ids of the "DummyItem" entries, top first
    std::vector<UINT> after;  // top level after Start, Stop and the separator
};

const ShapeCase kShapes[] = {
    {"Close first gives an empty popup", {SC_CLOSE, A}, {}, {SC_CLOSE, A}},
    {"no Close: everything moves, the loop ends on the empty menu", {A, SEP, B}, {B, SEP, A}, {}},
    {"A, separator, B, Close", {A, SEP, B, SC_CLOSE}, {B, SEP, A}, {SC_CLOSE}},
    {"a submenu entry ahead of Close is dropped", {A, SUB, SC_CLOSE}, {A}, {SC_CLOSE}},
};

/* Uppercase hex of the bytes, as the recording writes a text. */
std::string Bytes(const char* s)
{
    std::string out;
    for (; *s; ++s) out += "0123456789ABCDEF"[(unsigned char)*s >> 4], out += "0123456789ABCDEF"[*s & 15];
    return out;
}

class SystemMenuTest : public ::testing::Test {
protected:
    void SetUp() override { hostctl::Reset(); }
    void TearDown() override { hostctl::Reset(); }

    // A captioned top-level window whose system menu holds exactly `shape`.
    HWND WindowWithMenu(const std::vector<UINT>& shape)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "MenuProbe";
        RegisterClassA(&wc);
        HWND w = CreateWindowExA(0, "MenuProbe", "probe", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 100, 100,
                                 NULL, NULL, NULL, NULL);
        HMENU m = GetSystemMenu(w, FALSE);
        while (GetMenuItemCount(m) > 0) DeleteMenu(m, 0, MF_BYPOSITION);
        for (UINT id : shape) {
            if (id == SUB) {
                HMENU sub = CreatePopupMenu();
                AppendMenuA(sub, MF_STRING, 0x3333, "inner");
                AppendMenuA(m, MF_POPUP, (UINT_PTR)sub, "submenu");
            } else if (id == SEP) {
                AppendMenuA(m, MF_SEPARATOR, 0, NULL);
            } else {
                AppendMenuA(m, MF_STRING, id, "entry");
            }
        }
        return w;
    }
};

TEST_F(SystemMenuTest, EntriesAheadOfCloseMoveIntoThePopupInReverse)
{
    const std::string dummy = Bytes("DummyItem");
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        HWND w = WindowWithMenu(c.before);
        RebuildSystemMenu(w);
        HMENU m = GetSystemMenu(w, FALSE);

        ASSERT_EQ(GetMenuItemCount(m), (int)(3 + c.after.size()));
        char text[64];
        EXPECT_EQ(GetMenuItemID(m, 0), (UINT)ID_START);
        EXPECT_EQ(GetMenuItemID(m, 1), (UINT)ID_STOP);

        /* Its type by GetMenuItemInfoA: GetMenuState of an entry that opens
           a popup gives only the flags of its low byte. */
        MENUITEMINFOA opener = {};
        opener.cbSize = sizeof opener;
        opener.fMask = MIIM_FTYPE;
        ASSERT_TRUE(GetMenuItemInfoA(m, 2, TRUE, &opener));
        EXPECT_TRUE(opener.fType & MFT_SEPARATOR);
        HMENU popup = GetSubMenu(m, 2);
        ASSERT_NE(popup, (HMENU)NULL);
        ASSERT_EQ(GetMenuItemCount(popup), (int)c.popup.size());
        for (size_t i = 0; i < c.popup.size(); i++) {
            SCOPED_TRACE("popup item " + std::to_string(i));
            MENUITEMINFOA info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_TYPE | MIIM_STATE | MIIM_SUBMENU;
            info.dwTypeData = text;
            info.cch = sizeof text;
            ASSERT_TRUE(GetMenuItemInfoA(popup, (UINT)i, TRUE, &info));
            EXPECT_EQ(info.wID, c.popup[i]);
            EXPECT_EQ(info.fType, (UINT)MFT_STRING) << "separators come back as string items";
            EXPECT_EQ(info.fState, 0u) << "old state not carried over";
            EXPECT_EQ(Bytes(text), dummy);
        }
        for (size_t i = 0; i < c.after.size(); i++) EXPECT_EQ(GetMenuItemID(m, (int)(3 + i)), c.after[i]);
        DestroyWindow(w);
    }
}

TEST_F(SystemMenuTest, RecordsAreTheShortFormAndTheMenuBarIsRedrawn)
{
    HWND w = WindowWithMenu({A, SC_CLOSE});
    hostctl::StartRecording();
    RebuildSystemMenu(w);
    std::vector<std::string> calls = hostctl::StopRecording();
    int inserts = 0;
    for (const std::string& line : calls)
        if (line.rfind("InsertMenuItemW", 0) == 0) {
            inserts++;
            EXPECT_NE(line.find("size=44"), std::string::npos) << line;
        }
    EXPECT_EQ(inserts, 4); // A into the popup, the separator, Start, Stop
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().rfind("DrawMenuBar", 0), 0u);
}

} // namespace
