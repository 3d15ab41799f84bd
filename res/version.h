/* The release's version and date: the one place both are written. The exe's
   version resource takes them from here, tools/package.sh reads them for the
   zip's name and its timestamps, and the user's readme names them in its
   title and history. */
#ifndef RES_VERSION_H
#define RES_VERSION_H

#define KFF_VERSION_MAJOR 1
#define KFF_VERSION_MINOR 1
#define KFF_VERSION_PATCH 0
/* Year, month, day of the release: the zip's entries carry this date. */
#define KFF_RELEASE_DATE "2027-01-04"

#define KFF_STRINGIZE_(x) #x
#define KFF_STRINGIZE(x) KFF_STRINGIZE_(x)
#define KFF_VERSION_TEXT                                                                                               \
    KFF_STRINGIZE(KFF_VERSION_MAJOR) "." KFF_STRINGIZE(KFF_VERSION_MINOR) "." KFF_STRINGIZE(KFF_VERSION_PATCH)

#endif
