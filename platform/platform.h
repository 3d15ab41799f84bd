/* The one platform header of the product: the real Windows headers in the win32
   build, our own host layer everywhere else. */
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <psapi.h>
#include <time.h>
#else
#include "host/win32.h"
#endif

#endif
