/* The compiled resources of app.rc, the very .res file windres writes for the
   exe, as bytes: the host build embeds them (cmake/embed.cmake), and the
   program's start hands them to the host layer with its entry, where Windows
   finds them in the exe. */
#ifndef RES_APP_RES_H
#define RES_APP_RES_H

#include <cstddef>

extern const unsigned char kAppResources[];
extern const std::size_t kAppResourcesSize;

#endif
