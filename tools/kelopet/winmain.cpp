/* The real kelopet.exe's entry point. */
#include "tools/kelopet/kelopet.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    return KeloPetMain(instance, previous, commandLine, show);
}
