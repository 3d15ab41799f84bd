#!/usr/bin/env bash
# Makes the release: builds the win32 exe afresh and writes
# dist/KeloFastForward-VERSION.zip with KeloFastForward.exe, readme.txt and
# LICENSE, and nothing else.
#
#   tools/package.sh [-v] [--out DIR]   the zip into DIR (default dist/);
#                                       -v: every step's output as well (or
#                                       KFF_VERBOSE=1), always in
#                                       build/logs/package/STEP.log
#   tools/package.sh --version          prints the version and stops
#
# The version and the release date are read from res/version.h. The exe is
# built in an emptied build/package/ (preset "package"), so nothing of an
# earlier build gets in. The same tree gives the same zip, byte for byte:
# the exe carries no link time and no path, and the zip's entries are stored
# in a fixed order, with the release date as their time, fixed permissions
# and no extra fields.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh

# define NAME: the value of #define NAME in res/version.h, quotes removed.
define() {
  sed -n "s/^#define $1 \"\\{0,1\\}\\([^\"]*\\)\"\\{0,1\\}\$/\\1/p" res/version.h
}
version=$(define KFF_VERSION_MAJOR).$(define KFF_VERSION_MINOR).$(define KFF_VERSION_PATCH)
date=$(define KFF_RELEASE_DATE)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ && $date =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] ||
  { echo "package: res/version.h gives no version or date ($version, $date)" >&2; exit 1; }

usage() { echo "usage: tools/package.sh [-v] [--out DIR] | --version" >&2; exit 2; }
out=$root/dist
while [ $# -gt 0 ]; do
  case $1 in
    --version) echo "$version"; exit 0 ;;
    --out) [ $# -ge 2 ] || usage; out=$(realpath -m "$2"); shift ;;
    -v) export KFF_VERBOSE=1 ;;
    *) usage ;;
  esac
  shift
done

# The readme is written for this release: its title and its history name the
# version, the history with the release date.
readme=release/readme.txt
if [ "$(LC_ALL=C grep -c "Ver $version" "$readme")" -lt 2 ] ||
  ! LC_ALL=C grep -q "^ *${date//-//}  *Ver $version" "$readme"; then
  echo "package: $readme does not name Ver $version in its title and in its history dated ${date//-//}" >&2
  exit 1
fi

kff_steps_begin deps build zip
kff_step deps bash tools/install-deps.sh package

build=$root/build/package
rm -rf "$build"
kff_step build kff_build_preset package

# The three files as the user gets them: LICENSE with CRLF ends, as the
# readme has, for Windows' editors.
zip=$out/KeloFastForward-$version.zip
# A step's commands run with no errexit, hence the chain.
make_zip() {
  local stage=$build/zip
  mkdir -p "$stage" "$out" &&
    cp "$build/KeloFastForward.exe" "$stage/" &&
    cp "$readme" "$stage/readme.txt" &&
    sed 's/\r*$/\r/' LICENSE >"$stage/LICENSE" &&
    chmod 644 "$stage"/* &&
    # A zip stores local time: in UTC, every entry reads the release date, 00:00.
    TZ=UTC touch -d "$date 00:00:00" "$stage"/* &&
    rm -f "$zip" &&
    (cd "$stage" && TZ=UTC zip -q -X -D "$zip" KeloFastForward.exe readme.txt LICENSE)
}
kff_step zip make_zip
kff_summary
echo "$zip"
