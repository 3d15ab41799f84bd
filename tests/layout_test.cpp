/* Pet window layout: where an arrange puts the windows. */
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pet/layout_plan.h"
#include "tests/scenarios/host/fixture.h"
#include "tools/kelopet/kelopet.h"

namespace {

struct Spot {
    int index, x, y;
};

struct ArrangementCase {
    const char* name;
    int count, screenHeight;
    RECT dialog;
    int expectedPlaced;
    std::vector<Spot> spots; /* corners checked by list index */
};

/* The passes an arrange makes at most, and so the corners it can write. */
const int MAX_PASSES = 1000;

const RECT DIALOG = {100, 200, 400, 350};
const RECT DIALOG_AT_TOP = {100, 0, 400, 150};
const RECT DIALOG_NEAR_BOTTOM = {100, 700, 400, 850};

const ArrangementCase ARRANGEMENT_CASES[] = {
    {"no window", 0, 768, DIALOG, 0, {}},
    {"one window at the dialog's top-right corner", 1, 768, DIALOG, 1, {{0, 400, 200}}},
    {"a column fills downwards, then the next starts at the start row",
     5,
     768,
     DIALOG,
     5,
     {{0, 400, 200}, {1, 400, 360}, {2, 400, 520}, {3, 590, 200}, {4, 590, 360}}},
    /* Start row pulled up to 768 - 160 = 608: one window per column, one row going right. */
    {"dialog near the screen bottom", 3, 768, DIALOG_NEAR_BOTTOM, 3, {{0, 400, 608}, {1, 590, 608}, {2, 780, 608}}},
    {"dialog below the screen", 2, 768, {100, 900, 400, 1050}, 2, {{0, 400, 608}, {1, 590, 608}}},
    {"start row exactly one pitch above the bottom is kept",
     2,
     768,
     {100, 608, 400, 758},
     2,
     {{0, 400, 608}, {1, 590, 608}}},
    /* Every second pass is a column change, so the bound moves 500 windows. */
    {"near the bottom, more windows than the bound allows",
     600,
     768,
     DIALOG_NEAR_BOTTOM,
     500,
     {{0, 400, 608}, {499, 400 + 499 * 190, 608}}},
    /* Columns of 4 take 5 passes each: 200 columns, 800 windows. */
    {"768 high, dialog at the top, more than 800 windows",
     900,
     768,
     DIALOG_AT_TOP,
     800,
     {{0, 400, 0}, {1, 400, 160}, {2, 400, 320}, {3, 400, 480}, {4, 590, 0}, {799, 400 + 199 * 190, 480}}},
    {"768 high, dialog at the top, exactly 800 windows", 800, 768, DIALOG_AT_TOP, 800, {{799, 400 + 199 * 190, 480}}},
    /* A top edge above the screen is used as it is; (768 + 50) / 160 gives 5 rows. */
    {"dialog partly above the screen", 6, 768, {100, -50, 400, 100}, 6, {{0, 400, -50}, {4, 400, 590}, {5, 590, -50}}},
    {"dialog past the right edge is not clamped", 2, 768, {1900, 0, 2200, 150}, 2, {{0, 2200, 0}, {1, 2200, 160}}},
    /* Below one pitch of screen the start row goes negative and each column holds one. */
    {"screen lower than one row", 2, 100, DIALOG_AT_TOP, 2, {{0, 400, -60}, {1, 590, -60}}},
};

TEST(LayoutTest, ArrangementTable)
{
    for (const ArrangementCase& c : ARRANGEMENT_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<POINT> corners(MAX_PASSES + 1, POINT{-12345, -12345});
        int placed = PlanArrangement(c.count, c.screenHeight, &c.dialog, corners.data(), MAX_PASSES);
        ASSERT_EQ(c.expectedPlaced, placed);
        for (const Spot& s : c.spots) {
            SCOPED_TRACE(testing::Message() << "window " << s.index);
            EXPECT_EQ(s.x, corners[s.index].x);
            EXPECT_EQ(s.y, corners[s.index].y);
        }
        /* Nothing is written past the windows placed. */
        EXPECT_EQ(-12345, corners[placed].x);
    }
}

TEST(LayoutTest, ArrangementWritesNoMoreThanItsCapacity)
{
    POINT corners[3] = {{-1, -1}, {-1, -1}, {-1, -1}};
    EXPECT_EQ(2, PlanArrangement(5, 768, &DIALOG, corners, 2));
    EXPECT_EQ(-1, corners[2].x);
}

} // namespace

/* ---- what a press does beside the places ---------------------------------
   Where the pets end up, press by press, is the Layout scenario's. Here,
   beside the places: a press leaves the pets' order in the z-order as it
   was and moves nothing when there is no pet, and a hung pet's move waits
   for it. The layer doesn't model activation, so that a move activates no
   pet is read from the move it was asked for. */

namespace {

#define LAYOUT_PET_EXE "D:\\Pets\\kelopet.exe"

const std::string CAPTION_ARRANGE = "\x83\x89\x83\x93\x83\x60\x83\x83\x81\x5B\x90\xAE\x97\xF1";
const std::string CAPTION_STACK = "\xD7\xDD\xC1\xAC\xB0\x82\xF0\x8F\x64\x82\xCB\x82\xE9";

class LayoutDialogTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        hostctl::RegisterProgram(LAYOUT_PET_EXE, KeloPetMain);
    }

    /* Starts n stand-ins and returns their windows in enumeration order. */
    std::vector<HWND> StartPets(size_t n)
    {
        for (size_t i = 0; i < n; ++i) EXPECT_TRUE(StartOtherProgram(LAYOUT_PET_EXE));
        EXPECT_TRUE(hostctl::WaitUntil([&] { return Pets().size() == n; }, 5000));
        return Pets();
    }

    /* Clicks the layout button and waits until its caption turns to
       captionAfter; the moves asked for meanwhile. */
    std::vector<std::string> Press(const std::string& captionAfter)
    {
        hostctl::StartRecording();
        hostctl::Click(Control(ID_LAYOUT));
        EXPECT_TRUE(hostctl::WaitUntil([&] { return Label(ID_LAYOUT) == captionAfter; }, 5000));
        return Only(hostctl::StopRecording(), {"SetWindowPos"});
    }

    /* The flags of the move asked for the window among the recorded moves;
       -1 when none was. */
    static long MoveFlags(const std::vector<std::string>& moves, HWND window)
    {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "SetWindowPos clasdesktop#%lx ", (unsigned long)(uintptr_t)window);
        for (const std::string& line : moves)
            if (line.compare(0, strlen(prefix), prefix) == 0)
                return std::strtol(line.c_str() + line.rfind(' ') + 1, nullptr, 16);
        return -1;
    }
    /* The pet's own thread applies the move; true once it has. */
    static bool MovesTo(HWND window, RECT expected)
    {
        return hostctl::WaitUntil(
            [&] {
                RECT r;
                GetWindowRect(window, &r);
                return r.left == expected.left && r.top == expected.top && r.right == expected.right &&
                       r.bottom == expected.bottom;
            },
            5000);
    }
};

/* No pet: a press moves nothing at all. */
TEST_F(LayoutDialogTest, WithoutPetsThePressesStillAlternateTheCaption)
{
    Start();
    EXPECT_EQ(Label(ID_LAYOUT), CAPTION_ARRANGE);
    EXPECT_EQ(Press(CAPTION_STACK), std::vector<std::string>{});
    EXPECT_EQ(Press(CAPTION_ARRANGE), std::vector<std::string>{});
}

/* Arrange, stack, arrange: each pet goes to its place at the first one's
   size, keeps its place in the z-order, and is not activated. */
TEST_F(LayoutDialogTest, PressesKeepThePetsOrderAndActivateNone)
{
    Start();
    std::vector<HWND> pets = StartPets(3);
    ASSERT_EQ(pets.size(), 3u);
    MoveWindow(pets[0], 5, 5, 100, 90, TRUE);
    MoveWindow(pets[1], 5, 5, 150, 40, TRUE);
    MoveWindow(pets[2], 5, 5, 60, 200, TRUE);
    MoveWindow(dialog, 200, 100, 300, 150, TRUE);
    const struct {
        std::string caption;
        RECT resizeFirst; /* before the press; empty: none */
        RECT at[3];
    } presses[] = {
        {CAPTION_STACK, {}, {{500, 100, 600, 190}, {500, 260, 600, 350}, {500, 420, 600, 510}}},
        {CAPTION_ARRANGE, {5, 5, 75, 85}, {{500, 100, 570, 180}, {500, 100, 570, 180}, {500, 100, 570, 180}}},
        {CAPTION_STACK, {}, {{500, 100, 570, 180}, {500, 260, 570, 340}, {500, 420, 570, 500}}},
    };
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE("press " + std::to_string(p + 1));
        const RECT& resize = presses[p].resizeFirst;
        if (resize.right > resize.left)
            MoveWindow(pets[0], resize.left, resize.top, resize.right - resize.left, resize.bottom - resize.top, TRUE);
        std::vector<std::string> moves = Press(presses[p].caption);
        ASSERT_EQ(Pets(), pets) << "the pets keep their order in the z-order";
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE("pet " + std::to_string(i));
            EXPECT_TRUE(MovesTo(pets[i], presses[p].at[i])) << RectText(WindowRect(pets[i]));
            long flags = MoveFlags(moves, pets[i]);
            EXPECT_TRUE(flags >= 0 && (flags & SWP_NOACTIVATE)) << "the move asked for activates no pet: " << flags;
        }
    }
}

/* A pet held hung by the test, then let go: its window exists, and its
   thread handles nothing until then. What a user sees of a press with a hung
   pet runs on both platforms (Faults.LayoutPressedWhileAPetHangs); that the
   hung pet's move waits for it and is made once it recovers needs a pet that
   can be let go. */
#define HELD_PET_EXE "D:\\Held\\kelopet.exe"
std::atomic<bool> HeldPetShown, HeldPetHeld;
int HeldPetMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.lpszClassName = "clasdesktop";
    RegisterClassA(&wc);
    CreateWindowExA(0, "clasdesktop", "kelopet", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, NULL, NULL, instance, NULL);
    HeldPetShown = true;
    while (HeldPetHeld) Sleep(10);
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) DispatchMessageA(&msg);
    return 0;
}

TEST_F(LayoutDialogTest, AHungPetsMoveWaitsUntilItRecovers)
{
    hostctl::RegisterProgram(HELD_PET_EXE, HeldPetMain);
    HeldPetShown = false;
    HeldPetHeld = true;
    Start();
    std::vector<HWND> pets = StartPets(1);
    ASSERT_EQ(pets.size(), 1u);
    HWND answering = pets[0];
    ASSERT_TRUE(StartOtherProgram(HELD_PET_EXE));
    ASSERT_TRUE(hostctl::WaitUntil([] { return HeldPetShown.load(); }, 5000));
    std::vector<HWND> listed = Pets();
    ASSERT_EQ(listed.size(), 2u);
    ASSERT_EQ(listed[1], answering) << "enumerated newest first";
    HWND hung = listed[0];
    RECT hungBefore, dialogRect, first;
    GetWindowRect(hung, &hungBefore);
    GetWindowRect(dialog, &dialogRect);
    GetWindowRect(listed[0], &first); /* every pet takes the first one's size */
    LONG w = first.right - first.left, h = first.bottom - first.top;

    Press(CAPTION_STACK);
    EXPECT_TRUE(MovesTo(answering,
                        RECT{dialogRect.right, dialogRect.top + 160, dialogRect.right + w, dialogRect.top + 160 + h}));
    Settle();
    RECT now;
    GetWindowRect(hung, &now);
    EXPECT_TRUE(now.left == hungBefore.left && now.top == hungBefore.top) << "the hung pet stays while it hangs";
    HeldPetHeld = false;
    EXPECT_TRUE(MovesTo(hung, RECT{dialogRect.right, dialogRect.top, dialogRect.right + w, dialogRect.top + h}))
        << "and moves once it recovers";
}

} // namespace
