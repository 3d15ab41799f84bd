// The layer rows' own builder of compiled resources: DIALOGEX templates laid
// out as DLGTEMPLATEEX and DLGITEMTEMPLATEEX records, and .res files of
// entries as windres writes them, so that no row needs a program's resources.
#ifndef TESTS_LAYER_TEMPLATES_H
#define TESTS_LAYER_TEMPLATES_H

#include <vector>

#include "tests/layer/layer.h"

// 16- and 32-bit little-endian fields and UTF-16 texts: ASCII ones, or any
// given as UTF-16.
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
    Bytes& Text(const char16_t* s)
    {
        for (; *s; s++) U16(*s);
        return U16(0);
    }
    Bytes& Ordinal(unsigned v) { return U16(0xFFFF).U16(v); }
    Bytes& Align4()
    {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    Bytes& Append(const Bytes& more)
    {
        b.insert(b.end(), more.b.begin(), more.b.end());
        return *this;
    }
};

// The dialog header: no menu, the default class, a caption, and (with
// DS_SETFONT) 9-point "MS Shell Dlg".
template <class Char>
inline Bytes DialogHeader(unsigned long style, unsigned count, int x, int y, int cx, int cy, const Char* caption)
{
    Bytes t;
    t.U16(1).U16(0xFFFF).U32(0).U32(0x00000100 /* WS_EX_WINDOWEDGE */).U32(style).U16(count);
    t.U16((unsigned)(x & 0xFFFF)).U16((unsigned)(y & 0xFFFF)).U16((unsigned)cx).U16((unsigned)cy);
    t.U16(0).U16(0).Text(caption);
    if (style & DS_SETFONT) t.U16(9).U16(400).U16(0x0100).Text("MS Shell Dlg");
    return t;
}

// One item with an ordinal class, or a named one when className is set.
template <class Char>
inline void DialogItem(Bytes& t, unsigned long style, int x, int y, int cx, int cy, unsigned long id, unsigned ordinal,
                       const char* className, const Char* text, unsigned extra = 0)
{
    t.Align4().U32(0).U32(0).U32(style);
    t.U16((unsigned)(x & 0xFFFF)).U16((unsigned)(y & 0xFFFF)).U16((unsigned)cx).U16((unsigned)cy).U32(id);
    if (className) t.Text(className);
    else t.Ordinal(ordinal);
    t.Text(text).U16(extra);
    for (unsigned i = 0; i < extra; i++) t.b.push_back(0xEE);
}

// One entry of a .res file: data size, header size, type and name as
// ordinals, then data version, flags, language, version and characteristics;
// the data follow, padded to four bytes. A .res file starts with an empty
// entry of type and name 0, as windres writes it.
inline void ResEntry(Bytes& res, unsigned type, unsigned name, const Bytes& data)
{
    res.U32((unsigned long)data.b.size()).U32(32).Ordinal(type).Ordinal(name);
    res.U32(0).U16(0x1030).U16(0x0411).U32(0).U32(0);
    res.Append(data).Align4();
}

inline Bytes ResFile()
{
    Bytes res;
    ResEntry(res, 0, 0, Bytes());
    return res;
}

#endif
