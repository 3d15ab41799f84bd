/* Where the layout button puts the pet windows: the pitches (160 pixels a
   row, 190 a column) laid out by hand from the dialog's top-right corner, on
   the 1024 x 768 desktop of both platforms. */
#include <climits>

#include "tests/scenarios/scenario.h"

namespace {

#define CAPTION_ARRANGE "\x83\x89\x83\x93\x83\x60\x83\x83\x81\x5B\x90\xAE\x97\xF1" /* ランチャー整列 */
#define CAPTION_STACK "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9"       /* ﾗﾝﾁｬｰを重ねる */

const int DESKTOP_W = 1024, DESKTOP_H = 768;

/* ---- the layout button ---- */

struct Size {
    int w, h;
};
struct Spot {
    int dx, y; /* dx: from the dialog's right edge */
};
const int MAX_PETS = 6;

/* One press: the caption it leaves, and where each pet (in enumeration order)
   goes, at the first pet's size. count 0: nothing to check but the caption. */
struct LayoutPress {
    const char* caption;
    int count;
    Spot spots[MAX_PETS];
};

struct LayoutRow {
    const char* name;
    Runs runs;
    int pets;
    Size sizes[MAX_PETS]; /* given to the pets before the first press */
    int dialogX, dialogY;
    LayoutPress presses[3];
    Size resizeFirst; /* before the second press; 0 x 0: none */
};

#define ROW_0 0
#define ROW_1 160
#define ROW_2 320
#define ROW_3 480
#define COLUMN_1 190
#define COLUMN_2 380

const LayoutRow LAYOUTS[] = {
    /* No pet: nothing moves, the caption still alternates. */
    {"NoPetsStillAlternate",
     BOTH,
     0,
     {},
     100,
     100,
     {{CAPTION_STACK, 0, {}}, {CAPTION_ARRANGE, 0, {}}, {CAPTION_STACK, 0, {}}},
     {0, 0}},
    /* Arrange, stack, arrange; every pet takes the first one's size, also
       after that one has been resized. */
    {"ArrangeStackArrange",
     BOTH,
     3,
     {{100, 90}, {150, 40}, {60, 200}},
     200,
     100,
     {{CAPTION_STACK, 3, {{0, 100}, {0, 100 + ROW_1}, {0, 100 + ROW_2}}},
      {CAPTION_ARRANGE, 3, {{0, 100}, {0, 100}, {0, 100}}},
      {CAPTION_STACK, 3, {{0, 100}, {0, 100 + ROW_1}, {0, 100 + ROW_2}}}},
     {70, 80}},
    /* 768 high, dialog top at 0: columns of 4, the fifth pet 190 further right. */
    {"ColumnsOfFourFromTheTop",
     BOTH,
     5,
     {{100, 90}, {100, 90}, {100, 90}, {100, 90}, {100, 90}},
     100,
     0,
     {{CAPTION_STACK, 5, {{0, ROW_0}, {0, ROW_1}, {0, ROW_2}, {0, ROW_3}, {COLUMN_1, ROW_0}}},
      {CAPTION_ARRANGE, 5, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}}},
     {0, 0}},
    /* Two rows fit below 300: 300 and 460. */
    {"ColumnsOfTwo",
     BOTH,
     5,
     {{80, 80}, {80, 80}, {80, 80}, {80, 80}, {80, 80}},
     100,
     300,
     {{CAPTION_STACK, 5, {{0, 300}, {0, 460}, {COLUMN_1, 300}, {COLUMN_1, 460}, {COLUMN_2, 300}}}},
     {0, 0}},
    /* Less than a row above the bottom: the start row is pulled up to 768 -
       160 = 608, one pet a column; the stack stays on the dialog's corner. */
    {"DialogNearTheBottom",
     BOTH,
     3,
     {{100, 90}, {100, 90}, {100, 90}},
     200,
     700,
     {{CAPTION_STACK, 3, {{0, 608}, {COLUMN_1, 608}, {COLUMN_2, 608}}},
      {CAPTION_ARRANGE, 3, {{0, 700}, {0, 700}, {0, 700}}}},
     {0, 0}},
    {"DialogBelowTheScreen",
     BOTH,
     2,
     {{100, 90}, {100, 90}},
     100,
     900,
     {{CAPTION_STACK, 2, {{0, 608}, {COLUMN_1, 608}}}, {CAPTION_ARRANGE, 2, {{0, 900}, {0, 900}}}},
     {0, 0}},
    /* 607 + 160 still fits: the start row stays, one pet a column. */
    {"StartRowOnePixelAboveTheLimit",
     BOTH,
     2,
     {{100, 90}, {100, 90}},
     100,
     607,
     {{CAPTION_STACK, 2, {{0, 607}, {COLUMN_1, 607}}}},
     {0, 0}},
    /* A top edge above the screen is used as it is: (768 + 50) / 160 rows. */
    {"DialogPartlyAboveTheScreen",
     BOTH,
     6,
     {{50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}, {50, 50}},
     100,
     -50,
     {{CAPTION_STACK, 6, {{0, -50}, {0, 110}, {0, 270}, {0, 430}, {0, 590}, {COLUMN_1, -50}}}},
     {0, 0}},
    /* Nothing is clamped at the right edge. */
    {"DialogPastTheRightEdge",
     BOTH,
     2,
     {{100, 90}, {100, 90}},
     900,
     0,
     {{CAPTION_STACK, 2, {{0, ROW_0}, {0, ROW_1}}}, {CAPTION_ARRANGE, 2, {{0, 0}, {0, 0}}}},
     {0, 0}},
};

bool PetsPlaced(const std::vector<HWND>& pets, const LayoutPress& p, const RECT& dialog, Size size)
{
    for (int i = 0; i < p.count; ++i) {
        RECT r = WindowRect(pets[i]);
        if (r.left != dialog.right + p.spots[i].dx || r.top != p.spots[i].y || r.right - r.left != size.w ||
            r.bottom - r.top != size.h)
            return false;
    }
    return true;
}

/* Pets are listed afresh before each press, as the press lists them: a pet
   window that comes to the top between two presses changes the order. */
void WalkLayout(const LayoutRow& row)
{
    if (!StartTool() || !OnTheDesktop(DESKTOP_W, DESKTOP_H)) return;
    if (!Check("caption at start-up", CAPTION_ARRANGE, Label(ID_LAYOUT))) return;
    for (int i = 0; i < row.pets; ++i) Require(StartPetByHand(), "a pet started");
    if (!Require(WaitFor([&] { return (int)Pets().size() == row.pets; }, 20000), "the pet windows show")) return;
    std::vector<HWND> pets = Pets();
    for (int i = 0; i < row.pets; ++i) MoveWindowTo(pets[i], 5 + 10 * i, 5, row.sizes[i].w, row.sizes[i].h);
    MoveDialog(row.dialogX, row.dialogY);
    RECT dialog = DialogRect();
    if (!Check("the dialog's corner", std::to_string(row.dialogX) + "," + std::to_string(row.dialogY),
               std::to_string(dialog.left) + "," + std::to_string(dialog.top)))
        return;
    for (int n = 0; n < 3 && row.presses[n].caption; ++n) {
        const LayoutPress& p = row.presses[n];
        std::string press = "press " + std::to_string(n + 1) + ": ";
        pets = Pets();
        if (!Check(press + "pet windows", (size_t)row.pets, pets.size())) return;
        if (n == 1 && row.resizeFirst.w) {
            MoveWindowTo(pets[0], 5, 5, row.resizeFirst.w, row.resizeFirst.h);
            WaitFor(
                [&] {
                    RECT r = WindowRect(pets[0]);
                    return r.right - r.left == row.resizeFirst.w;
                },
                5000);
        }
        /* Every pet moved takes the first listed one's size. */
        Size size = {0, 0};
        if (row.pets) {
            RECT first = WindowRect(pets[0]);
            size = Size{first.right - first.left, first.bottom - first.top};
        }
        Press(ID_LAYOUT);
        if (!Require(WaitFor([&] { return Label(ID_LAYOUT) == p.caption; }, 10000), press + "the caption turns"))
            return;
        /* The pets' own threads make the moves. */
        WaitFor([&] { return PetsPlaced(pets, p, dialog, size); }, 10000);
        for (int i = 0; i < p.count; ++i) {
            RECT want = {dialog.right + p.spots[i].dx, p.spots[i].y, dialog.right + p.spots[i].dx + size.w,
                         p.spots[i].y + size.h};
            Check(press + "pet " + std::to_string(i + 1), RectText(want), RectText(WindowRect(pets[i])));
        }
        Check(press + "Start stays as it was", true, Enabled(ID_START));
    }
    Check("exit code after the close", 0, CloseTool(30000));
}

} // namespace

SCENARIO(Layout, LAYOUTS, WalkLayout);
