/* The scripted demo of tools/run.sh: a short run with the stand-in pets.
   Opens the tool, starts a run of N pets, lays them out beside the dialog,
   measures each pet's paints per second for a few seconds, holds for the
   screenshot while the run goes on, stops, and closes the pets and the tool.
   Prints each pet's rate beside the ideal for the chosen interval.

   Run as: demo_run.exe APP_EXE PET_EXE [--hold DIR] [--pets N] [--speed POS] [--seconds S]
   (defaults: 5 pets, slider 333 = 10 ms, 3 s) */
#include "tools/wine/run_steps.h"

typedef struct DemoArgs {
    DriverArgs driver;
    int pets;
    int speed;
    int seconds;
} DemoArgs;

static BOOL ParseDemoArgs(int argc, char **argv, DemoArgs *args)
{
    ZeroMemory(args, sizeof *args);
    args->pets = 5;
    args->speed = 333;
    args->seconds = 3;
    int positional = 0;
    for (int i = 1; i < argc; i++) {
        BOOL hasValue = i + 1 < argc;
        if (lstrcmpA(argv[i], "--hold") == 0 && hasValue)
            args->driver.hold = argv[++i];
        else if (lstrcmpA(argv[i], "--pets") == 0 && hasValue)
            args->pets = atoi(argv[++i]);
        else if (lstrcmpA(argv[i], "--speed") == 0 && hasValue)
            args->speed = atoi(argv[++i]);
        else if (lstrcmpA(argv[i], "--seconds") == 0 && hasValue)
            args->seconds = atoi(argv[++i]);
        else if (positional == 0 && ++positional)
            args->driver.app = argv[i];
        else if (positional == 1 && ++positional)
            args->driver.pet = argv[i];
        else
            return FALSE;
    }
    return args->driver.app != NULL && args->driver.pet != NULL && args->pets >= 1 && args->pets <= 100 &&
           args->speed >= 0 && args->speed <= 1000 && args->seconds >= 1;
}

static void Extend(RECT *all, HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    UnionRect(all, all, &r);
}

/* As HoldForScreenshot, for the rectangle around the dialog and its pets. */
static void HoldForShot(const char *dir, HWND dialog, const PetWindowList &pets)
{
    if (dir == NULL)
        return;
    WaitForIdle(dialog);
    RECT all;
    GetWindowRect(dialog, &all);
    for (size_t i = 0; i < pets.size(); i++)
        Extend(&all, pets[i]);
    InflateRect(&all, 8, 8);
    RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    IntersectRect(&all, &all, &screen);
    HoldForScreenshotOf(dir, &all);
}

int main(int argc, char **argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    DemoArgs args;
    if (!ParseDemoArgs(argc, argv, &args)) {
        printf("usage: demo_run.exe APP_EXE PET_EXE [--hold DIR] [--pets 1-100] [--speed 0-1000] [--seconds S]\n");
        return 2;
    }
    if (!PrepareRun(args.driver.app, args.driver.pet, args.pets, args.speed))
        return DriverResult("demo");
    /* Near the desktop's top-left corner, so that the columns of pets laid
       out to its right fit on the desktop. */
    StoreRunSetting(args.driver.app, KEY_POSITION_X, 16);
    StoreRunSetting(args.driver.app, KEY_POSITION_Y, 16);

    PROCESS_INFORMATION pi;
    if (!LaunchProgram(args.driver.app, &pi))
        return DriverResult("demo");
    HWND dialog = WaitForDialog(&pi, 15000);
    if (dialog == NULL) {
        ReleaseProgram(&pi);
        return DriverResult("demo");
    }
    int interval = ShownInterval(dialog);
    Note("slider %d: %d ms per tick; starting %d pets", args.speed, interval, args.pets);

    Command(dialog, IDC_START);
    double gathered = WaitUntilPainted((size_t)args.pets, 60000);
    if (gathered < 0) {
        Fail("the %d pets were not all fast-forwarded within 60 s", args.pets);
        KillAllPets();
        CloseAndWait(dialog, &pi, 10000);
        ReleaseProgram(&pi);
        return DriverResult("demo");
    }
    Note("Start to every pet fast-forwarded: %.0f ms", gathered);
    Command(dialog, IDC_LAYOUT);

    PetWindowList pets = PetWindows();
    std::vector<long> before(pets.size());
    double t0 = NowMs();
    for (size_t i = 0; i < pets.size(); i++)
        before[i] = PetPaints(pets[i]);
    Sleep((DWORD)args.seconds * 1000);
    std::vector<double> rates(pets.size());
    for (size_t i = 0; i < pets.size(); i++)
        rates[i] = (PetPaints(pets[i]) - before[i]) * 1000.0 / (NowMs() - t0);

    HoldForShot(args.driver.hold, dialog, pets);

    Command(dialog, IDC_STOP);
    double stopMs = WaitForRunState(dialog, FALSE, 6000);
    double handling = HandlingMs(pets, 50);
    Note("Stop to idle: %.0f ms", stopMs);
    Note("");
    Note("interval %d ms; the pets' handling %.2f ms per tick (measured after the run)", interval, handling);
    Note("pet   paints/s   ideal 1000/interval   ideal 1000/(interval+handling)   ratio");
    for (size_t i = 0; i < pets.size(); i++)
        Note("%3u   %8.1f   %19.1f   %30.1f   %5.2f", (unsigned)(i + 1), rates[i], 1000.0 / interval,
             1000.0 / (interval + handling), rates[i] / (1000.0 / (interval + handling)));
    Note("");

    for (size_t i = 0; i < pets.size(); i++)
        PostMessageA(pets[i], WM_COMMAND, PET_CMD_EXIT, 0);
    Sleep(500);
    KillAllPets();
    CloseAndWait(dialog, &pi, 10000);
    ReleaseProgram(&pi);
    return DriverResult("demo");
}
