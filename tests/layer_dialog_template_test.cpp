// The host dialog manager's template reader: DIALOGEX bytes as windres writes
// them (the layout of the DLGTEMPLATEEX and DLGITEMTEMPLATEEX records), read
// into the dialog's and each item's fields, or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/internal.h"

namespace {

// Writes template records: 16- and 32-bit little-endian fields, UTF-16 texts.
struct Bytes {
    std::vector<unsigned char> b;
    Bytes& U16(unsigned v)
    {
        b.push_back((unsigned char)(v & 0xFF));
        b.push_back((unsigned char)((v >> 8) & 0xFF));
        return *this;
    }
    Bytes& U32(unsigned long v) { return U16((unsigned)(v & 0xFFFF)).U16((unsigned)(v >> 16)); }
    Bytes& Text(const char* s)
    {
        for (; *s; s++) U16((unsigned char)*s);
        return U16(0);
    }
    Bytes& Ordinal(unsigned v) { return U16(0xFFFF).U16(v); }
    Bytes& Align4()
    {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
};

// The dialog header: no menu, the default class, a caption, and (with
// DS_SETFONT) 9-point "MS Shell Dlg".
Bytes Header(unsigned long style, unsigned count, int x, int y, int cx, int cy, const char* caption)
{
    Bytes t;
    t.U16(1).U16(0xFFFF).U32(0).U32(0x00000100 /* WS_EX_WINDOWEDGE */).U32(style).U16(count);
    t.U16((unsigned)(x & 0xFFFF)).U16((unsigned)(y & 0xFFFF)).U16((unsigned)cx).U16((unsigned)cy);
    t.U16(0).U16(0).Text(caption);
    if (style & DS_SETFONT) t.U16(9).U16(400).U16(0x0100).Text("MS Shell Dlg");
    return t;
}

// One item with an ordinal class, or a named one when className is set.
void Item(Bytes& t, unsigned long style, int x, int y, int cx, int cy, unsigned long id, unsigned ordinal,
          const char* className, const char* text, unsigned extra = 0)
{
    t.Align4().U32(0).U32(0).U32(style);
    t.U16((unsigned)(x & 0xFFFF)).U16((unsigned)(y & 0xFFFF)).U16((unsigned)cx).U16((unsigned)cy).U32(id);
    if (className) t.Text(className);
    else t.Ordinal(ordinal);
    t.Text(text).U16(extra);
    for (unsigned i = 0; i < extra; i++) t.b.push_back(0xEE);
}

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

    Bytes buttons = Header(DIALOG_STYLE, 2, 0, 0, 200, 100, "Main");
    Item(buttons, WS_VISIBLE | WS_TABSTOP, 7, 8, 50, 14, 1005, 0x0080, nullptr, "Start");
    Item(buttons, WS_VISIBLE, 60, 8, 40, 10, 1003, 0x0082, nullptr, "label");
    rows.push_back({"ordinal classes 0x0080 and 0x0082 name Button and Static", buttons, true, "Main", 200, 100,
                    {{"Button", "Start", 1005, 7, 8, 50, 14}, {"Static", "label", 1003, 60, 8, 40, 10}}});

    // Creation data after the first item: the reader skips it and realigns.
    Bytes extra = Header(DIALOG_STYLE, 2, 10, 20, 120, 60, "X");
    Item(extra, WS_VISIBLE, -5, 3, 12, 40, 1016, 0x0084, nullptr, "", 6);
    Item(extra, WS_VISIBLE, 30, 3, 80, 15, 1001, 0, "msctls_trackbar32", "");
    rows.push_back({"a scroll bar (0x0084) with creation data, then a class by name", extra, true, "X", 120, 60,
                    {{"ScrollBar", "", 1016, -5, 3, 12, 40}, {"msctls_trackbar32", "", 1001, 30, 3, 80, 15}}});

    // No DS_SETFONT: no font fields between the caption and the first item.
    Bytes noFont = Header(WS_POPUP | WS_CAPTION, 1, 0, 0, 50, 50, "NoFont");
    Item(noFont, WS_VISIBLE, 1, 2, 3, 4, 7, 0x0080, nullptr, "B");
    rows.push_back({"no font record", noFont, true, "NoFont", 50, 50, {{"Button", "B", 7, 1, 2, 3, 4}}});

    Bytes empty = Header(DIALOG_STYLE, 0, 0, 0, 10, 10, "Empty");
    rows.push_back({"no items", empty, true, "Empty", 10, 10, {}});

    // Bad: a plain DLGTEMPLATE (no 1, 0xFFFF signature).
    Bytes plain;
    plain.U32(DIALOG_STYLE).U32(0).U16(0).U16(0).U16(0).U16(10).U16(10).U16(0).U16(0).Text("Old");
    rows.push_back({"a DLGTEMPLATE that is not DIALOGEX", plain, false, "", 0, 0, {}});

    // Bad: the count promises two items, the bytes end inside the second.
    Bytes cut = Header(DIALOG_STYLE, 2, 0, 0, 100, 50, "Cut");
    Item(cut, WS_VISIBLE, 1, 1, 10, 10, 1, 0x0080, nullptr, "A");
    cut.Align4().U32(0).U32(0);
    rows.push_back({"cut short inside an item", cut, false, "", 0, 0, {}});

    // Bad: the bytes end inside the header.
    Bytes header = Header(DIALOG_STYLE, 0, 0, 0, 10, 10, "H");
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
