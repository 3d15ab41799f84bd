/* The run parameters as a user meets them: loaded and clamped at start-up,
   changed through the spin bars, the trackbar and the check box, shown in
   their labels and saved at close. */
#include "tests/settings_fixture.h"

#include <set>

#include "settings/run_params.h"

namespace {

std::string CountLabel(int n)
{
    return std::to_string(n) + " \x8C\xC2"; /* "%d 個" */
}
std::string MinutesLabel(int n)
{
    return std::to_string(n) + " \x95\xAA"; /* "%d 分" */
}
std::string IntervalLabel(int ms)
{
    return std::to_string(ms) + " ms / \x89\xF1"; /* "%d ms / 回" */
}

class RunParamsTest : public ToolTest {
protected:
    int SliderPos() { return (int)SendMessageA(Item(IDC_SPEED_SLIDER), TBM_GETPOS, 0, 0); }

    /* Values in the file, then what the dialog shows and what the close saves. */
    struct Load {
        int count, minutes, speed, enabled;            /* stored */
        int loadedCount, loadedMinutes, loadedSpeed;    /* after clamping */
        int interval;                                    /* label of loadedSpeed */
        bool ticked;
    };
    void ExpectLoadAndSave(const Load& row)
    {
        Store(KEY_LAUNCH_COUNT, row.count);
        Store(KEY_RESTART_MINUTES, row.minutes);
        Store(KEY_UPDATE_SPEED, row.speed);
        Store(KEY_RESTART_ENABLED, row.enabled);
        Start();
        EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(row.loadedCount));
        EXPECT_EQ(Label(IDC_MINUTES_LABEL), MinutesLabel(row.loadedMinutes));
        EXPECT_EQ(Label(IDC_SPEED_LABEL), IntervalLabel(row.interval));
        EXPECT_EQ(SliderPos(), row.loadedSpeed);
        EXPECT_EQ(Ticked(), row.ticked);
        EXPECT_EQ(GetLaunchCount(), row.loadedCount);
        EXPECT_EQ(GetRestartMinutes(), row.loadedMinutes);
        EXPECT_EQ(GetUpdateInterval(), row.interval);
        Close();
        EXPECT_EQ(Stored(KEY_LAUNCH_COUNT), row.loadedCount);
        EXPECT_EQ(Stored(KEY_RESTART_MINUTES), row.loadedMinutes);
        EXPECT_EQ(Stored(KEY_UPDATE_SPEED), row.loadedSpeed);
        EXPECT_EQ(Stored(KEY_RESTART_ENABLED), row.ticked ? 1 : 0);
    }
};

TEST_F(RunParamsTest, NoFileGivesTheDefaults)
{
    Start();
    EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(5));
    EXPECT_EQ(Label(IDC_MINUTES_LABEL), MinutesLabel(30));
    EXPECT_EQ(Label(IDC_SPEED_LABEL), IntervalLabel(10));
    EXPECT_EQ(SliderPos(), 333);
    EXPECT_EQ(SendMessageA(Item(IDC_SPEED_SLIDER), TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(Item(IDC_SPEED_SLIDER), TBM_GETRANGEMAX, 0, 0), 1000);
    EXPECT_TRUE(Ticked());
    EXPECT_TRUE(GetRestartEnabled());
}

/* One program start per test process, so each end has a test of its own. */
TEST_F(RunParamsTest, LoadClampsBelowTheRange)
{
    ExpectLoadAndSave({0, 0, -5, 0, 1, 1, 0, 1, false});
}

TEST_F(RunParamsTest, LoadClampsAboveTheRange)
{
    ExpectLoadAndSave({250, 1000, 5000, 2, 100, 300, 1000, 1006, true});
}

TEST_F(RunParamsTest, LoadKeepsInRangeValuesAndTakesAnyNonzeroAsTicked)
{
    ExpectLoadAndSave({-7, 1, 999, -1, 1, 1, 999, 1000, true});
}

/* Spin-bar codes, as the user's arrows and pages report them. Rows run in
   order on both bars, from 5 and 30. */
TEST_F(RunParamsTest, SpinBarCodes)
{
    Start();
    const struct {
        int code;
        int count, minutes;
    } rows[] = {
        {SB_LINEUP, 6, 31},      {SB_LINEDOWN, 5, 30},    {SB_PAGEUP, 6, 31},      {SB_PAGEDOWN, 5, 30},
        {SB_THUMBPOSITION, 5, 30}, {SB_THUMBTRACK, 5, 30}, {SB_TOP, 5, 30},        {SB_BOTTOM, 5, 30},
        {SB_ENDSCROLL, 5, 30},   {SB_PAGEDOWN, 4, 29},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE("code " + std::to_string(row.code));
        hostctl::ScrollBarArrow(Item(IDC_COUNT_SPIN), row.code);
        hostctl::ScrollBarArrow(Item(IDC_MINUTES_SPIN), row.code);
        Settle();
        EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(row.count));
        EXPECT_EQ(Label(IDC_MINUTES_LABEL), MinutesLabel(row.minutes));
        EXPECT_EQ(GetLaunchCount(), row.count);
        EXPECT_EQ(GetRestartMinutes(), row.minutes);
    }
}

TEST_F(RunParamsTest, SpinBarsStopAtTheTop)
{
    Store(KEY_LAUNCH_COUNT, 99);
    Store(KEY_RESTART_MINUTES, 299);
    Start();
    for (int i = 0; i < 3; ++i) {
        hostctl::ScrollBarArrow(Item(IDC_COUNT_SPIN), SB_LINEUP);
        hostctl::ScrollBarArrow(Item(IDC_MINUTES_SPIN), SB_PAGEUP);
    }
    Settle();
    EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(100));
    EXPECT_EQ(Label(IDC_MINUTES_LABEL), MinutesLabel(300));
    hostctl::ScrollBarArrow(Item(IDC_COUNT_SPIN), SB_LINEDOWN);
    Settle();
    EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(99));
}

TEST_F(RunParamsTest, SpinBarsStopAtTheBottom)
{
    Store(KEY_LAUNCH_COUNT, 2);
    Store(KEY_RESTART_MINUTES, 2);
    Start();
    for (int i = 0; i < 3; ++i) {
        hostctl::ScrollBarArrow(Item(IDC_COUNT_SPIN), SB_PAGEDOWN);
        hostctl::ScrollBarArrow(Item(IDC_MINUTES_SPIN), SB_LINEDOWN);
    }
    Settle();
    EXPECT_EQ(Label(IDC_COUNT_LABEL), CountLabel(1));
    EXPECT_EQ(Label(IDC_MINUTES_LABEL), MinutesLabel(1));
    Close();
    EXPECT_EQ(Stored(KEY_LAUNCH_COUNT), 1);
    EXPECT_EQ(Stored(KEY_RESTART_MINUTES), 1);
}

/* Trackbar codes from the user's own steps. The control moves its thumb by
   its own step first; the stored value takes the tool's step, and the thumb
   ends there. Rows run in order from 333. */
TEST_F(RunParamsTest, TrackbarCodes)
{
    Start();
    const struct {
        const char* name;
        int code, position;
        int speed; /* stored and thumb; -1: thumb left where the control put it */
        int stored;
    } rows[] = {
        {"line up", TB_LINEUP, 0, 323, 323},
        {"line down", TB_LINEDOWN, 0, 333, 333},
        {"page up", TB_PAGEUP, 0, 233, 233},
        {"page down", TB_PAGEDOWN, 0, 333, 333},
        {"thumb track", TB_THUMBTRACK, 500, 500, 500},
        {"thumb position", TB_THUMBPOSITION, 50, 50, 50},
        {"page up at 50", TB_PAGEUP, 0, 0, 0},
        {"line up at 0", TB_LINEUP, 0, 0, 0},
        {"to 995", TB_THUMBPOSITION, 995, 995, 995},
        {"line down at 995", TB_LINEDOWN, 0, 1000, 1000},
        {"to 950", TB_THUMBTRACK, 950, 950, 950},
        {"page down at 950", TB_PAGEDOWN, 0, 1000, 1000},
        {"top is ignored", TB_TOP, 0, -1, 1000},
        {"back to 700", TB_THUMBPOSITION, 700, 700, 700},
        {"bottom is ignored", TB_BOTTOM, 0, -1, 700},
        {"end track is ignored", TB_ENDTRACK, 0, -1, 700},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string label = Label(IDC_SPEED_LABEL);
        hostctl::ScrollTrackbar(Item(IDC_SPEED_SLIDER), row.code, row.position);
        Settle();
        EXPECT_EQ(GetUpdateSpeed(), row.stored);
        if (row.speed >= 0) {
            EXPECT_EQ(SliderPos(), row.speed);
            EXPECT_EQ(Label(IDC_SPEED_LABEL), IntervalLabel(GetUpdateInterval()));
        } else {
            EXPECT_EQ(Label(IDC_SPEED_LABEL), label) << "label unchanged";
        }
    }
    Close();
    EXPECT_EQ(Stored(KEY_UPDATE_SPEED), 700);
}

/* trunc(10^(speed/333)) with the factor computed once in doubles; the
   telling values, among them the three exact powers of ten. */
TEST_F(RunParamsTest, IntervalTable)
{
    Start();
    HWND slider = Item(IDC_SPEED_SLIDER);
    const struct {
        int speed, ms;
    } rows[] = {{0, 1},    {100, 1},   {101, 2},   {200, 3},   {332, 9},    {333, 10},
                {500, 31}, {665, 99},  {666, 100}, {998, 993}, {999, 1000}, {1000, 1006}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.speed);
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, row.speed), (LPARAM)slider);
        EXPECT_EQ(GetUpdateInterval(), row.ms);
        EXPECT_EQ(Label(IDC_SPEED_LABEL), IntervalLabel(row.ms));
    }
    std::set<int> intervals;
    for (int speed = 0; speed <= 1000; ++speed) {
        SendMessageA(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, speed), (LPARAM)slider);
        intervals.insert(GetUpdateInterval());
    }
    EXPECT_EQ(intervals.size(), 425u);
}

TEST_F(RunParamsTest, ClearedBoxIsSavedAsZero)
{
    Start();
    hostctl::Click(Item(IDC_RESTART_CHECK));
    ASSERT_TRUE(hostctl::WaitUntil([&] { return !Ticked(); }, 5000));
    EXPECT_FALSE(GetRestartEnabled());
    Close();
    EXPECT_EQ(Stored(KEY_RESTART_ENABLED), 0);
}

} // namespace
