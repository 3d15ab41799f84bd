/* The dialog ID_DIALOG: its template as compiled into the tool, and the dialog
   the dialog manager builds from it, as another program sees it once the
   start-up has run. The table is the template's own: 13 controls in
   template order, which is also the creation order. */
#include "tests/scenarios/scenario.h"

/* Windows' values of styles that only its dialog manager sets, for the host
   build, whose layer doesn't name them. */
#ifndef DS_3DLOOK
#define DS_3DLOOK 0x0004L
#endif
#ifndef WS_EX_NOPARENTNOTIFY
#define WS_EX_NOPARENTNOTIFY 0x00000004L
#endif
#ifndef WS_EX_WINDOWEDGE
#define WS_EX_WINDOWEDGE 0x00000100L
#endif
#ifndef WS_EX_CONTROLPARENT
#define WS_EX_CONTROLPARENT 0x00010000L
#endif

namespace {

/* "Kelo!!ペットランチャー 早送り機" */
const char16_t CAPTION16[] = u"Kelo!!ペットランチャー 早送り機";
#define CAPTION_SJIS                                                                                                   \
    "Kelo!!\x83y\x83"                                                                                                  \
    "b\x83g\x83\x89\x83\x93\x83`\x83\x83\x81[ \x91\x81\x91\x97\x82\xe8\x8b@"

/* Predefined classes as a template stores them: by ordinal. */
enum { BUTTON = 0x80, STATIC = 0x82, SCROLLBAR = 0x84, BY_NAME = 0 };

struct Control {
    int id;
    int ordinal;          /* the class in the template; BY_NAME for the trackbar */
    const char* cls;      /* the class of the window built */
    const char16_t* text; /* in the template */
    const char* shown;    /* code page 932, once the start-up has run */
    DWORD style;          /* beyond WS_CHILD | WS_VISIBLE */
    DWORD exStyle;
    int x, y, cx, cy; /* dialog units */
};

#define SJIS_START "\x8d\x82\x91\xac\x89\xbb\x83X\x83^\x81[\x83g"        /* 高速化スタート */
#define SJIS_LAYOUT "\x83\x89\x83\x93\x83`\x83\x83\x81[\x90\xae\x97\xf1" /* ランチャー整列 */
#define SJIS_STOP                                                                                                      \
    "\x8d\x82\x91\xac\x89\xbb\x83X\x83g\x83"                                                                           \
    "b\x83v" /* 高速化ストップ */
#define SJIS_SPEED_CAPTION                                                                                             \
    "\x8dX\x90V\x91\xac\x93x \x81"                                                                                     \
    "F"                                                      /* 更新速度 ： */
#define SJIS_COUNT_CAPTION "\x8bN\x93\xae\x8c\xc2\x90\x94"   /* 起動個数 */
#define SJIS_MINUTES_CAPTION "\x8bN\x93\xae\x8e\x9e\x8a\xd4" /* 起動時間 */
#define SJIS_RESTART_BOX                                                                                               \
    "\x8ew\x92\xe8\x8e\x9e\x8a\xd4\x82\xa8\x82\xab\x82\xc9\x81"                                                        \
    "A\x83\x89\x83\x93\x83`\x83\x83\x81[\x82\xf0\x8d\xc4\x8bN\x93\xae\x82\xb3\x82\xb9\x82\xe9" /* 指定時間おきに、ランチャーを再起動させる */

/* The three labels show what the start-up wrote with no settings file: speed
   333 (10 ms), 5 pets, 30 minutes. */
const Control CONTROLS[] = {
    {ID_START, BUTTON, "Button", u"高速化スタート", SJIS_START, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 153, 26, 50, 14},
    {ID_LAYOUT, BUTTON, "Button", u"ランチャー整列", SJIS_LAYOUT, BS_PUSHBUTTON | WS_TABSTOP, 0, 153, 59, 50, 14},
    {ID_SPEED_SLIDER, BY_NAME, "msctls_trackbar32", u"Slider1", "Slider1",
     TBS_HORZ | TBS_BOTH | TBS_NOTICKS | WS_TABSTOP, 0, 61, 4, 146, 18},
    {ID_SPEED_LABEL, STATIC, "Static", u"1000 ms / 回", "10 ms / \x89\xF1", SS_CENTER | SS_CENTERIMAGE | WS_GROUP,
     WS_EX_STATICEDGE, 12, 15, 42, 9},
    {-1, STATIC, "Static", u"更新速度 ：", SJIS_SPEED_CAPTION, SS_LEFT | SS_CENTERIMAGE | WS_GROUP, 0, 17, 5, 35, 8},
    {ID_STOP, BUTTON, "Button", u"高速化ストップ", SJIS_STOP, BS_PUSHBUTTON | WS_TABSTOP, 0, 153, 42, 50, 14},
    {ID_COUNT_LABEL, STATIC, "Static", u"100 個", "5 \x8C\xC2", SS_CENTER | SS_CENTERIMAGE | WS_GROUP, WS_EX_STATICEDGE,
     83, 48, 33, 12},
    {-1, STATIC, "Static", u"起動個数", SJIS_COUNT_CAPTION, SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0, 83, 37, 32, 8},
    {ID_COUNT_SPIN, SCROLLBAR, "ScrollBar", u"", "", SBS_VERT, 0, 115, 39, 14, 21},
    {ID_RESTART_CHECK, BUTTON, "Button", u"指定時間おきに、ランチャーを再起動させる", SJIS_RESTART_BOX,
     BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 63, 136, 12},
    {-1, STATIC, "Static", u"起動時間", SJIS_MINUTES_CAPTION, SS_CENTER | SS_CENTERIMAGE | WS_GROUP, 0, 19, 37, 32, 8},
    {ID_MINUTES_LABEL, STATIC, "Static", u"300 分", "30 \x95\xAA", SS_CENTER | SS_CENTERIMAGE | WS_GROUP,
     WS_EX_STATICEDGE, 19, 48, 33, 12},
    {ID_MINUTES_SPIN, SCROLLBAR, "ScrollBar", u"", "", SBS_VERT, 0, 52, 39, 14, 21},
};
const size_t CONTROL_COUNT = sizeof CONTROLS / sizeof CONTROLS[0];

const DWORD DIALOG_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_SETFONT;

std::string Hex(DWORD v)
{
    char text[16];
    snprintf(text, sizeof text, "0x%08lX", (unsigned long)v);
    return text;
}
std::string Shown16(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        char hex[8];
        snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\u%04X", (unsigned)c);
        out += hex;
    }
    return out;
}
std::string Rect(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string Place(int x, int y, int cx, int cy)
{
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(cx) + "x" + std::to_string(cy);
}
std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

/* ---- the template's bytes: a DIALOGEX ---- */

struct Reader {
    const std::string& bytes;
    size_t at;
    bool ok;
    unsigned Take(int n)
    {
        if (at + n > bytes.size()) {
            ok = false;
            return 0;
        }
        unsigned v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | (unsigned char)bytes[at + i];
        at += n;
        return v;
    }
    int Short() { return (short)Take(2); }
    /* A name or an ordinal (0xFFFF, n): the ordinal, or -1 with the name in text. */
    int NameOrOrdinal(std::u16string* text)
    {
        text->clear();
        unsigned first = Take(2);
        if (first == 0xFFFF) return (int)Take(2);
        for (unsigned c = first; ok && c != 0; c = Take(2)) *text += (char16_t)c;
        return -1;
    }
    void Align() { at = (at + 3) & ~(size_t)3; }
};

void CompiledTemplate()
{
    std::string bytes = DialogTemplate();
    if (!Require(!bytes.empty(), "the tool holds the template ID_DIALOG")) return;
    Reader r{bytes, 0, true};
    Check("template version", 1u, r.Take(2));
    Check("extended template signature", 0xFFFFu, r.Take(2));
    Check("help identifier", 0u, r.Take(4));
    Check("extended style", Hex(0), Hex(r.Take(4)));
    Check("style", Hex(DIALOG_STYLE), Hex(r.Take(4)));
    unsigned count = r.Take(2);
    Check("controls", (unsigned)CONTROL_COUNT, count);
    Check("x", 0, r.Short());
    Check("y", 0, r.Short());
    Check("width", 211, r.Short());
    Check("height", 75, r.Short());
    std::u16string text;
    Check("menu: none", 0, r.NameOrOrdinal(&text) == -1 ? (int)text.size() : -2);
    Check("window class: none", 0, r.NameOrOrdinal(&text) == -1 ? (int)text.size() : -2);
    r.NameOrOrdinal(&text);
    Check("caption", Shown16(CAPTION16), Shown16(text));
    Check("font size", 9u, r.Take(2));
    Check("font weight", 0u, r.Take(2));
    Check("font italic", 0u, r.Take(1));
    Check("font character set", 1u, r.Take(1));
    r.NameOrOrdinal(&text);
    Check("font", Shown16(u"ＭＳ Ｐゴシック"), Shown16(text));
    for (size_t i = 0; i < CONTROL_COUNT && i < count && r.ok; ++i) {
        const Control& c = CONTROLS[i];
        std::string what = "control " + std::to_string(i + 1) + " (id " + std::to_string(c.id) + "): ";
        r.Align();
        Check(what + "help identifier", 0u, r.Take(4));
        Check(what + "extended style", Hex(c.exStyle), Hex(r.Take(4)));
        Check(what + "style", Hex(WS_CHILD | WS_VISIBLE | c.style), Hex(r.Take(4)));
        int x = r.Short(), y = r.Short(), cx = r.Short(), cy = r.Short();
        Check(what + "place in dialog units", Place(c.x, c.y, c.cx, c.cy), Place(x, y, cx, cy));
        Check(what + "identifier", c.id, (int)r.Take(4));
        int ordinal = r.NameOrOrdinal(&text);
        /* A predefined class by its ordinal, as a classic resource compiler
           stores it (windres would keep a quoted name as a string); the
           trackbar by its name, which compares without case. */
        if (c.ordinal == BY_NAME)
            Check(what + "class by name", Upper(c.cls), Upper(std::string(text.begin(), text.end())));
        else Check(what + "class ordinal", Hex(c.ordinal), Hex((DWORD)ordinal));
        r.NameOrOrdinal(&text);
        Check(what + "text", Shown16(c.text), Shown16(text));
        unsigned extra = r.Take(2);
        Check(what + "creation data", 0u, extra);
        r.at += extra;
    }
    Require(r.ok, "the template is whole");
}

/* ---- the dialog built from it ---- */

/* Bits that the dialog manager adds of itself, on both platforms: DS_3DLOOK
   and WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE and WS_EX_CONTROLPARENT on the
   dialog, WS_EX_NOPARENTNOTIFY on every control. What the template holds is
   checked exactly above. */
const DWORD DIALOG_ADDED = DS_3DLOOK | WS_CLIPSIBLINGS;
const DWORD DIALOG_EX_ADDED = WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT;
const DWORD CONTROL_EX_ADDED = WS_EX_NOPARENTNOTIFY;

void BuiltDialog()
{
    if (!StartTool()) return;
    WindowFacts d = DialogFacts();
    Note("dialog style " + Hex(d.style) + ", extended " + Hex(d.exStyle));
    Check("dialog class", "#32770", d.cls);
    Check("caption", CAPTION_SJIS, d.text);
    Check("dialog style: the template's, WS_VISIBLE and the added", Hex(DIALOG_STYLE | WS_VISIBLE | DIALOG_ADDED),
          Hex(d.style));
    Check("dialog extended style: the added", Hex(DIALOG_EX_ADDED), Hex(d.exStyle));
    Check("client area", Rect(FromDialogUnits(0, 0, 211, 75)), Rect(d.rect));

    std::vector<WindowFacts> children = DialogChildren();
    Check("controls", CONTROL_COUNT, children.size());
    for (size_t i = 0; i < CONTROL_COUNT && i < children.size(); ++i) {
        const Control& c = CONTROLS[i];
        const WindowFacts& w = children[i];
        std::string what = "control " + std::to_string(i + 1) + " (id " + std::to_string(c.id) + "): ";
        Check(what + "identifier", c.id, w.id);
        Check(what + "class", c.cls, w.cls);
        Check(what + "text", c.shown, w.text);
        /* At start-up no run is active, so Stop is greyed and nothing else. */
        DWORD disabled = c.id == ID_STOP ? WS_DISABLED : 0;
        Check(what + "style", Hex(WS_CHILD | WS_VISIBLE | c.style | disabled), Hex(w.style));
        Check(what + "extended style", Hex(c.exStyle | CONTROL_EX_ADDED), Hex(w.exStyle));
        Check(what + "place", Rect(FromDialogUnits(c.x, c.y, c.cx, c.cy)), Rect(w.rect));
        if (c.id != -1) Check(what + "GetDlgItem finds it", true, w.byId);
    }
    Check("exit code after the close", 0, CloseTool(30000));
    Check("no dialog left", true, FindWindowA(NULL, CAPTION_SJIS) == NULL);
}

} // namespace

ROW(Dialog, CompiledTemplate, BOTH)
{
    CompiledTemplate();
}
ROW(Dialog, BuiltDialog, BOTH)
{
    BuiltDialog();
}
