// The host dialog manager's template reader: DIALOGEX bytes as windres writes
// them (the layout of the DLGTEMPLATEEX and DLGITEMTEMPLATEEX records), read
// into the dialog's and each item's fields, or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/internal.h"
#include "tests/layer/template_builder.h"

namespace {

const unsigned long DIALOG_STYLE = DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;

struct Expect {
    const char* cls;
    const char* text;
    int id, x, y, cx, cy;
};

struct Row {
    const char* name;
    Bytes bytes;
    bool ok;
    // When ok: the caption, the dialog's size in dialog units, and the items.
    const char* caption;
    int cx, cy;
    std::vector<Expect> items;
};

std::vector<Row> Rows()
{
    std::vector<Row> rows;

    Bytes buttons = DialogHeader(DIALOG_STYLE, 2, 0, 0, 200, 100, "Main");
    DialogItem(buttons, WS_VISIBLE | WS_TABSTOP, 7, 8, 50, 14, 10, 0x0080, nullptr, "Start");
    DialogItem(buttons, WS_VISIBLE, 60, 8, 40, 10, 11, 0x0082, nullptr, "label");
    rows.push_back({"ordinal classes 0x0080 and 0x0082 name Button and Static",
                    buttons,
                    true,
                    "Main",
                    200,
                    100,
                    {{"Button", "Start", 10, 7, 8, 50, 14}, {"Static", "label", 11, 60, 8, 40, 10}}});

    // Creation data after the first item: the reader skips it and realigns.
    Bytes extra = DialogHeader(DIALOG_STYLE, 2, 10, 20, 120, 60, "X");
    DialogItem(extra, WS_VISIBLE, -5, 3, 12, 40, 12, 0x0084, nullptr, "", 6);
    DialogItem(extra, WS_VISIBLE, 30, 3, 80, 15, 13, 0, "msctls_trackbar32", "");
    rows.push_back({"a scroll bar (0x0084) with creation data, then a class by name",
                    extra,
                    true,
                    "X",
                    120,
                    60,
                    {{"ScrollBar", "", 12, -5, 3, 12, 40}, {"msctls_trackbar32", "", 13, 30, 3, 80, 15}}});

    // No DS_SETFONT: no font fields between the caption and the first item.
    Bytes noFont = DialogHeader(WS_POPUP | WS_CAPTION, 1, 0, 0, 50, 50, "NoFont");
    DialogItem(noFont, WS_VISIBLE, 1, 2, 3, 4, 7, 0x0080, nullptr, "B");
    rows.push_back({"no font record", noFont, true, "NoFont", 50, 50, {{"Button", "B", 7, 1, 2, 3, 4}}});

    Bytes empty = DialogHeader(DIALOG_STYLE, 0, 0, 0, 10, 10, "Empty");
    rows.push_back({"no items", empty, true, "Empty", 10, 10, {}});

    // Bad: a plain DLGTEMPLATE (no 1, 0xFFFF signature).
    Bytes plain;
    plain.U32(DIALOG_STYLE).U32(0).U16(0).U16(0).U16(0).U16(10).U16(10).U16(0).U16(0).Text("Old");
    rows.push_back({"a DLGTEMPLATE that is not DIALOGEX", plain, false, "", 0, 0, {}});

    // Bad: the count promises two items, the bytes end inside the second.
    Bytes cut = DialogHeader(DIALOG_STYLE, 2, 0, 0, 100, 50, "Cut");
    DialogItem(cut, WS_VISIBLE, 1, 1, 10, 10, 1, 0x0080, nullptr, "A");
    cut.Align4().U32(0).U32(0);
    rows.push_back({"cut short inside an item", cut, false, "", 0, 0, {}});

    // Bad: the bytes end inside the header.
    Bytes header = DialogHeader(DIALOG_STYLE, 0, 0, 0, 10, 10, "H");
    header.b.resize(10);
    rows.push_back({"cut short inside the header", header, false, "", 0, 0, {}});
    return rows;
}

TEST(DialogTemplateTest, ReadsEachFieldOrRefusesTheTemplate)
{
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        host::DialogTemplate t;
        bool ok = host::ParseDialogTemplate(row.bytes.b.data(), row.bytes.b.size(), &t);
        ASSERT_EQ(ok, row.ok);
        if (!ok) continue;
        EXPECT_EQ(t.caption, row.caption);
        EXPECT_EQ(t.cx, row.cx);
        EXPECT_EQ(t.cy, row.cy);
        EXPECT_EQ(t.exStyle, 0x00000100u);
        ASSERT_EQ(t.items.size(), row.items.size());
        for (size_t i = 0; i < row.items.size(); i++) {
            SCOPED_TRACE("item " + std::to_string(i));
            const host::DialogItem& it = t.items[i];
            const Expect& e = row.items[i];
            EXPECT_EQ(it.cls, e.cls);
            EXPECT_EQ(it.text, e.text);
            EXPECT_EQ(it.id, e.id);
            EXPECT_EQ(it.x, e.x);
            EXPECT_EQ(it.y, e.y);
            EXPECT_EQ(it.cx, e.cx);
            EXPECT_EQ(it.cy, e.cy);
        }
    }
}

} // namespace
