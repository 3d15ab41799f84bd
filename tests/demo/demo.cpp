/* The scripted demo of tools/run.sh, one source on both backends: demo_run.exe
   against the real exe under Wine, kff_demo on the host layer in real time.
   Opens the tool, starts a run of N stand-in pets, lays them out beside the
   dialog, measures each pet's paints per second for a few seconds, holds for
   the screenshot while the run goes on, stops, and closes the pets and the
   tool. Prints each pet's rate beside the ideal for the interval shown, and
   its verdict: PASS within the band below, FAIL outside it, which fails the
   demo.

   Options: --pets N (1 to 100, default 5), --speed POS (slider 0 to 1000,
   default 333 = 10 ms), --seconds S (default 3), --hold DIR (the screenshot's
   hand-over, below). */
#include "tests/demo/demo.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/scenarios/scenario.h"

namespace {

struct Options {
    int pets = 5, speed = 333, seconds = 3;
    const char* hold = nullptr;
};

/* A healthy run's rate, as a share of its ideal 1000 / (interval + the pets'
   handling): below the band the tool ticks slowly, above it it paints more
   often than the interval allows. Healthy runs read 0.87 to 1.14: the
   sleep's overshoot holds the 1 ms interval near 0.9, and the handling,
   measured once, misses a run of 100 pets by up to 14 % either way. */
const double BAND_LOW = 0.80, BAND_HIGH = 1.20;

/* For the screenshot: writes DIR\ready.txt with a screen rectangle ("x y
   width height"), then waits until DIR\release exists (at most 60 s). The
   shell side takes the picture in between. */
void HoldForShot(const std::string& dir, RECT r)
{
    std::string sep = dir.find('\\') != std::string::npos ? "\\" : "/";
    std::string temp = dir + sep + "ready.tmp", ready = dir + sep + "ready.txt", release = dir + sep + "release";
    FILE* f = fopen(temp.c_str(), "w");
    if (!Require(f != nullptr, "writing " + temp)) return;
    fprintf(f, "%ld %ld %ld %ld\n", (long)r.left, (long)r.top, (long)(r.right - r.left), (long)(r.bottom - r.top));
    fclose(f);
    rename(temp.c_str(), ready.c_str());
    WaitFor(
        [&release] {
            FILE* done = fopen(release.c_str(), "r");
            if (done) fclose(done);
            return done != nullptr;
        },
        60000);
}

/* The rectangle around the dialog and its pets, a little wider. */
RECT AroundTheRun(const std::vector<HWND>& pets)
{
    RECT all = DialogRect();
    for (HWND pet : pets) {
        RECT r = WindowRect(pet);
        all.left = std::min(all.left, r.left);
        all.top = std::min(all.top, r.top);
        all.right = std::max(all.right, r.right);
        all.bottom = std::max(all.bottom, r.bottom);
    }
    RECT desk = DesktopArea();
    all.left = std::max(desk.left, all.left - 8);
    all.top = std::max(desk.top, all.top - 8);
    all.right = std::min(desk.right, all.right + 8);
    all.bottom = std::min(desk.bottom, all.bottom + 8);
    return all;
}

void Run(const Options& o)
{
    HostClock(1);
    StoreSetting(SJIS_KEY_LAUNCH_COUNT, o.pets);
    StoreSetting(SJIS_KEY_UPDATE_SPEED, o.speed);
    /* Near the desktop's top-left corner, so that the columns of pets laid
       out to its right fit on the desktop. */
    StoreSetting(SJIS_KEY_POSITION_X, 16);
    StoreSetting(SJIS_KEY_POSITION_Y, 16);
    if (!StartTool()) return;
    int interval = atoi(Label(ID_SPEED_LABEL).c_str());
    printf("slider %d: %d ms per tick; starting %d pets\n", o.speed, interval, o.pets);

    double t0 = Now();
    Press(ID_START);
    if (!Require(AllPainted((size_t)o.pets, 60000), std::to_string(o.pets) + " pets fast-forwarded within 60 s")) {
        KillAllPets();
        CloseTool();
        return;
    }
    printf("Start to every pet fast-forwarded: %.0f ms\n", Now() - t0);
    std::string caption = Label(ID_LAYOUT);
    Press(ID_LAYOUT);
    /* The press has been handled, its moves made, once its caption turns. */
    Require(WaitFor([&caption] { return Label(ID_LAYOUT) != caption; }, 10000), "the layout press is handled");

    std::vector<HWND> pets = Pets();
    std::vector<long> before;
    double m0 = Now();
    for (HWND pet : pets) before.push_back(Paints(pet));
    Pass((DWORD)o.seconds * 1000);
    std::vector<double> rates;
    for (size_t i = 0; i < pets.size(); i++) rates.push_back((Paints(pets[i]) - before[i]) * 1000.0 / (Now() - m0));

    if (o.hold) HoldForShot(o.hold, AroundTheRun(pets));

    double s0 = Now();
    Press(ID_STOP);
    Require(RunShown(false, 6000), "the run stops");
    printf("Stop to idle: %.0f ms\n", Now() - s0);
    /* The pets' own handling of one tick, measured from here once no run
       sends paints. */
    double h0 = Now();
    for (int r = 0; r < 50; r++)
        for (HWND pet : pets) SendMessageA(pet, WM_PAINT, 0, 0);
    double handling = (Now() - h0) / 50;

    printf("\ninterval %d ms; the pets' handling %.2f ms per tick (measured after the run)\n", interval, handling);
    printf("pet   paints/s   ideal 1000/interval   ideal 1000/(interval+handling)   ratio   verdict\n");
    double ideal = 1000.0 / (interval + handling);
    size_t outside = 0;
    for (size_t i = 0; i < pets.size(); i++) {
        double ratio = rates[i] / ideal;
        bool within = ratio >= BAND_LOW && ratio <= BAND_HIGH;
        if (!within) outside++;
        printf("%3u   %8.1f   %19.1f   %30.1f   %5.2f   %s\n", (unsigned)(i + 1), rates[i], 1000.0 / interval, ideal,
               ratio, within ? "PASS" : "FAIL");
    }
    printf("%s: %u of %u pets within %.2f to %.2f of 1000/(interval+handling)\n\n", outside == 0 ? "PASS" : "FAIL",
           (unsigned)(pets.size() - outside), (unsigned)pets.size(), BAND_LOW, BAND_HIGH);
    Check("pets outside the band", (size_t)0, outside);

    for (HWND pet : pets) PostMessageA(pet, WM_COMMAND, 105, 0); /* the pet program's exit command */
    WaitFor([] { return Pets().empty(); }, 2000);
    KillAllPets();
    Check("the tool's exit code", 0, CloseTool());
}

} // namespace

bool Demo(int argc, char** argv)
{
    Options o;
    for (int i = 0; i < argc; i++) {
        bool value = i + 1 < argc;
        if (strcmp(argv[i], "--pets") == 0 && value) o.pets = atoi(argv[++i]);
        else if (strcmp(argv[i], "--speed") == 0 && value) o.speed = atoi(argv[++i]);
        else if (strcmp(argv[i], "--seconds") == 0 && value) o.seconds = atoi(argv[++i]);
        else if (strcmp(argv[i], "--hold") == 0 && value) o.hold = argv[++i];
        else return false;
    }
    if (o.pets < 1 || o.pets > 100 || o.speed < 0 || o.speed > 1000 || o.seconds < 1) return false;
    setvbuf(stdout, NULL, _IONBF, 0);
    Run(o);
    return true;
}
