/* The run parameters as a user meets them: loaded from the settings file and
   clamped at start-up, changed through the spin bars, the slider and the
   check box, shown in their labels and saved at close. Two tables: what a
   start makes of the stored values, and what input does from there. */
#include <climits>
#include <set>

#include "tests/scenarios/scenario.h"

namespace {

const int NONE = INT_MIN; /* not stored, or not checked */

/* ---- loading; damaged files are the SettingsFile scenario ---- */

/* A start over stored values: for each parameter the value stored (NONE:
   not stored; nothing stored: no settings file) and what the start makes of
   it, which its control shows and the close saves. */
struct LoadRow {
    const char* name;
    Runs runs;
    int count = NONE, minutes = NONE, speed = NONE, box = NONE; /* stored */
    int countShown = 0, minutesShown = 0, slider = 0;           /* shown, and saved */
    int interval = 0;                                           /* ms, in the speed's label */
    bool ticked = false;                                        /* shown; saved as 1 or 0 */

    constexpr LoadRow Count(int stored, int shown) const
    {
        return With(With(*this, &LoadRow::count, stored), &LoadRow::countShown, shown);
    }
    constexpr LoadRow Minutes(int stored, int shown) const
    {
        return With(With(*this, &LoadRow::minutes, stored), &LoadRow::minutesShown, shown);
    }
    constexpr LoadRow Speed(int stored, int shown) const
    {
        return With(With(*this, &LoadRow::speed, stored), &LoadRow::slider, shown);
    }
    constexpr LoadRow Interval(int ms) const { return With(*this, &LoadRow::interval, ms); }
    constexpr LoadRow Box(int stored, bool shown) const
    {
        return With(With(*this, &LoadRow::box, stored), &LoadRow::ticked, shown);
    }
};
constexpr LoadRow Load(const char* name, Runs runs)
{
    LoadRow r{};
    r.name = name;
    r.runs = runs;
    return r;
}

// clang-format off
const LoadRow LOADS[] = {
    Load("NoFileGivesTheDefaults", BOTH)                          .Count(NONE, 5).Minutes(NONE, 30).Speed(NONE, 333).Interval(10).Box(NONE, true),
    Load("LoadClampsBelowTheRange", BOTH)                         .Count(0, 1).Minutes(0, 1).Speed(-5, 0).Interval(1).Box(0, false),
    Load("LoadClampsAboveTheRange", BOTH)                         .Count(250, 100).Minutes(1000, 300).Speed(5000, 1000).Interval(1006).Box(2, true),
    Load("LoadKeepsInRangeValuesAndTakesAnyNonzeroAsTicked", BOTH).Count(-7, 1).Minutes(1, 1).Speed(999, 999).Interval(1000).Box(-1, true),
};
// clang-format on

void WalkLoad(const LoadRow& row)
{
    if (row.count != NONE) StoreSetting(SJIS_KEY_LAUNCH_COUNT, row.count);
    if (row.minutes != NONE) StoreSetting(SJIS_KEY_RESTART_MINUTES, row.minutes);
    if (row.speed != NONE) StoreSetting(SJIS_KEY_UPDATE_SPEED, row.speed);
    if (row.box != NONE) StoreSetting(SJIS_KEY_RESTART_ENABLED, row.box);
    if (!StartTool()) return;
    Check("count label", CountLabel(row.countShown), Label(ID_COUNT_LABEL));
    Check("minutes label", MinutesLabel(row.minutesShown), Label(ID_MINUTES_LABEL));
    Check("interval label", IntervalLabel(row.interval), Label(ID_SPEED_LABEL));
    Check("slider position", row.slider, SliderPos());
    Check("slider range from", 0L, Ask(ID_SPEED_SLIDER, TBM_GETRANGEMIN));
    Check("slider range to", 1000L, Ask(ID_SPEED_SLIDER, TBM_GETRANGEMAX));
    Check("restart box", row.ticked, Checked(ID_RESTART_CHECK));
    Check("exit code after the close", 0, CloseTool());
    Check("saved launch count", row.countShown, Stored(SJIS_KEY_LAUNCH_COUNT));
    Check("saved restart minutes", row.minutesShown, Stored(SJIS_KEY_RESTART_MINUTES));
    Check("saved update speed", row.slider, Stored(SJIS_KEY_UPDATE_SPEED));
    Check("saved restart box", row.ticked ? 1 : 0, Stored(SJIS_KEY_RESTART_ENABLED));
}

/* ---- input ---- */

const int SPINS = -2;      /* the same code to both spin bars */
const int CHECK_BOX = -3;  /* a click on the restart box */
const int SLIDER_KEY = -4; /* a key on the slider; the code is the key */

struct Step {
    int bar, code, position, times;
    int count, minutes, interval, slider; /* shown afterwards; NONE: not checked */
};

/* Input from a start: the values stored before it, the steps, each with what
   it shows, and what the close saves. */
struct InputRow {
    const char* name;
    Runs runs;
    int count = NONE, minutes = NONE; /* stored before the start; NONE: not stored */
    std::vector<Step> steps;
    int savedCount = NONE, savedMinutes = NONE, savedSpeed = NONE, savedBox = NONE; /* NONE: not checked */
    bool everyPosition = false; /* then every slider position, counting the intervals shown */

    InputRow StoredCount(int n) const { return With(*this, &InputRow::count, n); }
    InputRow StoredMinutes(int n) const { return With(*this, &InputRow::minutes, n); }
    InputRow SavedCount(int n) const { return With(*this, &InputRow::savedCount, n); }
    InputRow SavedMinutes(int n) const { return With(*this, &InputRow::savedMinutes, n); }
    InputRow SavedSpeed(int n) const { return With(*this, &InputRow::savedSpeed, n); }
    InputRow SavedBox(int n) const { return With(*this, &InputRow::savedBox, n); }
    InputRow EveryPosition() const { return With(*this, &InputRow::everyPosition, true); }
    InputRow Steps(std::vector<Step> list) const { return With(*this, &InputRow::steps, std::move(list)); }
};
InputRow Input(const char* name, Runs runs)
{
    InputRow r{};
    r.name = name;
    r.runs = runs;
    return r;
}

/* The interval label at the slider positions the steps below land on:
   10^(position / 333) ms, truncated (the IntervalTable row holds the curve's
   telling points). */
const struct {
    int position, ms;
} INTERVALS[] = {{0, 1},    {50, 1},   {233, 5},   {323, 9},   {333, 10},  {400, 15},   {410, 17},
                 {500, 31}, {510, 34}, {700, 126}, {950, 712}, {995, 972}, {1000, 1006}};
int IntervalAt(int position)
{
    for (const auto& i : INTERVALS)
        if (i.position == position) return i.ms;
    Failure("the interval at slider " + std::to_string(position), "a position of the table", "none");
    return -1;
}

Step Spin(int bar, int code, int times, int count, int minutes)
{
    return {bar, code, 0, times, count, minutes, NONE, NONE};
}
/* A thumb code on a spin bar, with the position it reports. */
Step SpinThumb(int bar, int code, int position, int count, int minutes)
{
    return {bar, code, position, 1, count, minutes, NONE, NONE};
}
Step BoxClick()
{
    return {CHECK_BOX, 0, 0, 1, NONE, NONE, NONE, NONE};
}
/* The slider's codes; the stored value takes the tool's step, and the thumb ends there. */
Step Slide(int code, int position, int times, int speed)
{
    return {ID_SPEED_SLIDER, code, position, times, NONE, NONE, IntervalAt(speed), speed};
}
/* A code the tool ignores: the label keeps the interval of speed, and the
   thumb goes back there from where the control's own step put it. */
Step Ignored(int code, int speed)
{
    return {ID_SPEED_SLIDER, code, 0, 1, NONE, NONE, IntervalAt(speed), speed};
}
Step Thumb(int position, int ms)
{
    return {ID_SPEED_SLIDER, TB_THUMBPOSITION, position, 1, NONE, NONE, ms, position};
}
/* A key on the focused slider: the control moves its thumb itself and
   reports the step; the thumb ends where the tool's stored value is. */
Step SliderKey(UINT vk, int speed)
{
    return {SLIDER_KEY, (int)vk, 0, 1, NONE, NONE, IntervalAt(speed), speed};
}

// clang-format off
const InputRow INPUTS[] = {
    /* From 5 and 30, every code on both bars in turn. */
    Input("SpinBarCodes", BOTH).SavedCount(4).SavedMinutes(29).Steps({
        Spin(SPINS, SB_LINEUP, 1, 6, 31), Spin(SPINS, SB_LINEDOWN, 1, 5, 30), Spin(SPINS, SB_PAGEUP, 1, 6, 31),
        Spin(SPINS, SB_PAGEDOWN, 1, 5, 30), Spin(SPINS, SB_THUMBPOSITION, 1, 5, 30), Spin(SPINS, SB_THUMBTRACK, 1, 5, 30),
        Spin(SPINS, SB_TOP, 1, 5, 30), Spin(SPINS, SB_BOTTOM, 1, 5, 30), Spin(SPINS, SB_ENDSCROLL, 1, 5, 30),
        Spin(SPINS, SB_PAGEDOWN, 1, 4, 29)}),
    Input("SpinBarsStopAtTheTop", BOTH).StoredCount(99).StoredMinutes(299).SavedCount(99).SavedMinutes(300).Steps({
        Spin(ID_COUNT_SPIN, SB_LINEUP, 3, 100, NONE), Spin(ID_MINUTES_SPIN, SB_PAGEUP, 3, NONE, 300),
        Spin(ID_COUNT_SPIN, SB_LINEDOWN, 1, 99, 300)}),
    Input("SpinBarsStopAtTheBottom", BOTH).StoredCount(2).StoredMinutes(2).SavedCount(1).SavedMinutes(1).Steps({
        Spin(ID_COUNT_SPIN, SB_PAGEDOWN, 3, 1, NONE), Spin(ID_MINUTES_SPIN, SB_LINEDOWN, 3, NONE, 1)}),
    /* From 333. */
    Input("TrackbarCodes", BOTH).SavedSpeed(700).Steps({
        Slide(TB_LINEUP, 0, 1, 323), Slide(TB_LINEDOWN, 0, 1, 333), Slide(TB_PAGEUP, 0, 1, 233),
        Slide(TB_PAGEDOWN, 0, 1, 333), Slide(TB_THUMBTRACK, 500, 1, 500), Slide(TB_THUMBPOSITION, 50, 1, 50),
        Slide(TB_PAGEUP, 0, 1, 0), Slide(TB_LINEUP, 0, 1, 0), Slide(TB_THUMBPOSITION, 995, 1, 995),
        Slide(TB_LINEDOWN, 0, 1, 1000), Slide(TB_THUMBTRACK, 950, 1, 950), Slide(TB_PAGEDOWN, 0, 1, 1000),
        Ignored(TB_TOP, 1000), Slide(TB_THUMBPOSITION, 700, 1, 700), Ignored(TB_BOTTOM, 700), Ignored(TB_ENDTRACK, 700)}),
    /* The telling values of the interval curve, among them the three exact
       powers of ten; 425 different intervals over the whole range. */
    Input("IntervalTable", BOTH).SavedSpeed(1000).EveryPosition().Steps({
        Thumb(0, 1), Thumb(100, 1), Thumb(101, 2), Thumb(200, 3), Thumb(332, 9), Thumb(333, 10), Thumb(500, 31),
        Thumb(665, 99), Thumb(666, 100), Thumb(998, 993), Thumb(999, 1000), Thumb(1000, 1006)}),
    /* Many steps past both ends, a thumb code on a spin bar, the box cleared;
       the close writes the six keys with what was shown. */
    Input("LimitsStepsAndTheSixKeysAtClose", BOTH).SavedCount(7).SavedMinutes(12).SavedSpeed(500).SavedBox(0).Steps({
        Spin(ID_COUNT_SPIN, SB_LINEUP, 120, 100, 30), Spin(ID_COUNT_SPIN, SB_PAGEDOWN, 150, 1, 30),
        SpinThumb(ID_COUNT_SPIN, SB_THUMBTRACK, 50, 1, 30), Spin(ID_COUNT_SPIN, SB_LINEUP, 6, 7, 30),
        Spin(ID_MINUTES_SPIN, SB_PAGEUP, 300, 7, 300), Spin(ID_MINUTES_SPIN, SB_LINEDOWN, 350, 7, 1),
        Spin(ID_MINUTES_SPIN, SB_LINEUP, 11, 7, 12), Thumb(1000, 1006), Slide(TB_PAGEDOWN, 0, 3, 1000),
        Slide(TB_PAGEUP, 0, 12, 0), Slide(TB_THUMBTRACK, 500, 1, 500), Ignored(TB_BOTTOM, 500), BoxClick()}),
    /* Home and End move the thumb to an end and report TB_TOP and
       TB_BOTTOM, which change nothing: the thumb goes back to the value in
       use, and a key the tool does take steps from there. */
    Input("SliderKeysLeaveTheThumbAtTheValueInUse", BOTH).SavedSpeed(510).Steps({
        Thumb(400, 15), SliderKey(VK_HOME, 400), SliderKey(VK_END, 400), SliderKey(VK_RIGHT, 410),
        SliderKey(VK_HOME, 410), SliderKey(VK_NEXT, 510), SliderKey(VK_END, 510)}),
};
// clang-format on

void Apply(const Step& step)
{
    for (int i = 0; i < step.times; i++) {
        if (step.bar == CHECK_BOX) {
            /* Settle toggles the box too: this click has to land first. */
            bool before = Checked(ID_RESTART_CHECK);
            Press(ID_RESTART_CHECK);
            Require(WaitFor([before] { return Checked(ID_RESTART_CHECK) != before; }, 60000), "the box toggles");
        } else if (step.bar == SLIDER_KEY) {
            PressKey(ID_SPEED_SLIDER, (UINT)step.code);
        } else if (step.bar == SPINS) {
            Scroll(ID_COUNT_SPIN, step.code);
            Scroll(ID_MINUTES_SPIN, step.code);
        } else {
            Scroll(step.bar, step.code, step.position);
        }
    }
}

void WalkInput(const InputRow& row)
{
    if (row.count != NONE) StoreSetting(SJIS_KEY_LAUNCH_COUNT, row.count);
    if (row.minutes != NONE) StoreSetting(SJIS_KEY_RESTART_MINUTES, row.minutes);
    if (!StartTool()) return;
    for (size_t i = 0; i < row.steps.size(); i++) {
        const Step& step = row.steps[i];
        std::string at = "step " + std::to_string(i + 1) + " (code " + std::to_string(step.code) + ")";
        Apply(step);
        if (!Settle()) return;
        if (step.count != NONE) Check(at + ": count label", CountLabel(step.count), Label(ID_COUNT_LABEL));
        if (step.minutes != NONE) Check(at + ": minutes label", MinutesLabel(step.minutes), Label(ID_MINUTES_LABEL));
        if (step.interval != NONE) Check(at + ": interval label", IntervalLabel(step.interval), Label(ID_SPEED_LABEL));
        if (step.slider != NONE) Check(at + ": slider position", step.slider, SliderPos());
    }
    if (row.everyPosition) {
        /* A key steps the tool's value by 10 and no drag lands every position
           of a short channel, so the thumb is dropped at each of 0 to 9 and
           the right arrow on the focused slider walks on from there: every
           position once, the last walk (from 0) up to 1000. A key is taken
           once the thumb stands where the tool puts it (the control's own
           step is 1). */
        std::set<std::string> shown;
        int positions = 0;
        for (int start = 9; start >= 0; --start) {
            Scroll(ID_SPEED_SLIDER, TB_THUMBPOSITION, start);
            if (!Settle()) return;
            for (int speed = start;; speed += 10) {
                if (!Check("slider at the position walked to", speed, SliderPos())) return;
                shown.insert(Label(ID_SPEED_LABEL));
                positions++;
                if (speed + 10 > 1000) break;
                PressKey(ID_SPEED_SLIDER, VK_RIGHT);
                int next = speed + 10;
                WaitForClosely([next] { return SliderPos() == next; }, 10000);
            }
        }
        Check("positions walked", 1001, positions);
        Check("different intervals over the whole range", (size_t)425, shown.size());
    }
    RECT rect = DialogRect();
    Check("exit code after the close", 0, CloseTool());
    Check("saved left edge", (int)rect.left, Stored(SJIS_KEY_POSITION_X));
    Check("saved top edge", (int)rect.top, Stored(SJIS_KEY_POSITION_Y));
    if (row.savedCount != NONE) Check("saved launch count", row.savedCount, Stored(SJIS_KEY_LAUNCH_COUNT));
    if (row.savedMinutes != NONE) Check("saved restart minutes", row.savedMinutes, Stored(SJIS_KEY_RESTART_MINUTES));
    if (row.savedSpeed != NONE) Check("saved update speed", row.savedSpeed, Stored(SJIS_KEY_UPDATE_SPEED));
    if (row.savedBox != NONE) Check("saved restart box", row.savedBox, Stored(SJIS_KEY_RESTART_ENABLED));
}

} // namespace

SCENARIO(ParamsLoad, LOADS, WalkLoad);
SCENARIO(ParamsInput, INPUTS, WalkInput);
