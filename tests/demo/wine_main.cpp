/* demo_run.exe APP_EXE PET_EXE [--hold DIR] [--pets N] [--speed POS]
   [--seconds S]: the scripted demo on the Wine backend, in one row with a
   fresh copy of the tool. Exits non-zero when the demo failed. */
#include <stdio.h>

#include "tests/demo/demo.h"
#include "tests/scenarios/scenario.h"
#include "tests/scenarios/wine/backend.h"

int main(int argc, char** argv)
{
    setvbuf(stdout, NULL, _IONBF, 0);
    if (argc < 3) {
        printf("usage: demo_run.exe APP_EXE PET_EXE [--hold DIR] [--pets 1-100] [--speed 0-1000] [--seconds S]\n");
        return 2;
    }
    /* The demo runs in whatever locale it is given (tools/run.sh --locale),
       and names the ANSI code page when it is not 932. */
    SetCheckAnsiCodePage(GetACP());
    if (GetACP() != 932) printf("ANSI code page %u\n", GetACP());
    if (!WineSetUp(argv[1], argv[2])) return 1;
    BeginWineRow("Demo.Run", 1);
    bool read = Demo(argc - 3, argv + 3);
    EndWineRow();
    if (!read)
        printf("usage: demo_run.exe APP_EXE PET_EXE [--hold DIR] [--pets 1-100] [--speed 0-1000] [--seconds S]\n");
    return read && WineFailures() == 0 ? 0 : 1;
}
