#!/usr/bin/env bash
# Runs some rows of one Wine check against the built tool, in the project's
# prefix, with the check's output on the console:
#
#   tools/wine/run-row.sh check_worker StartLaunchesGathersPaintsAndStops [ROW...]
#
# A row is named as the check names it, with or without its scenario
# (Worker.StartLaunchesGathersPaintsAndStops). The tool is a fresh copy in
# build/wine-checks/NAME-rows/, each row in a folder of its own below it. A
# check runs in the locale of the code page its --describe names
# (en_US.UTF-8 for 1252, zh_CN.UTF-8 for 936), as tools/wine/run-checks.sh
# runs it. Exits with the check's
# code, or 1 when no row of that name ran. The output is also kept in
# build/wine-checks/NAME-rows/log.txt.
set -uo pipefail

[ $# -ge 2 ] || { echo "usage: tools/wine/run-row.sh CHECK ROW..." >&2; exit 2; }
KFF_PRIVATE_DISPLAY=1
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"

name=${1%.exe}
shift
driver=$KFF_WIN32_DIR/drivers/$name.exe
[ -f "$driver" ] || { echo "missing $driver: build the win32 preset first" >&2; exit 1; }
kff_wine_setup || exit 1

dir=$KFF_ROOT/build/wine-checks/$name-rows
rm -rf "$dir"
mkdir -p "$dir"
cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$dir/"
codepage=$(wine "$driver" --describe 2>/dev/null | tr -d '\r' | sed -n 's/^CODEPAGE //p')
loc=$(kff_codepage_locale "${codepage:-932}")
[ -n "$loc" ] || { echo "run-row: no locale for code page $codepage" >&2; exit 1; }
LANG=$loc LC_ALL=$loc wine "$driver" "$(kff_winpath "$dir/KeloFastForward.exe")" \
  "$(kff_winpath "$KFF_WIN32_DIR/pet/kelopet.exe")" "$@" | tr -d '\r' | tee "$dir/log.txt"
rc=${PIPESTATUS[0]}
# A check given only names it doesn't have runs nothing and passes.
if grep -q '^0 of 0 rows' "$dir/log.txt"; then
  echo "run-row: $name has no row named $*" >&2
  exit 1
fi
exit "$rc"
