#!/usr/bin/env bash
# Runs every Wine check driver that the win32 build lists in
# build/win32/drivers/checks.txt (one per tools/wine/check_*.cpp and per
# scenario table tests/scenarios/NAME.cpp) against the built tool and prints
# PASS or FAIL for each. Exits non-zero if any check fails or none was found.
#
#   tools/wine/run-checks.sh [NAME...]    # e.g. check_dialog; default: all
#
# Each check gets a fresh copy of KeloFastForward.exe in a folder of its own
# (build/wine-checks/NAME/), so it starts without a settings file, and the
# stand-in pet's path. Its output goes to build/wine-checks/NAME/log.txt and
# is printed when it fails. Every Wine process is ended between checks.
set -uo pipefail

KFF_PRIVATE_DISPLAY=1
. "$(dirname "${BASH_SOURCE[0]}")/env.sh"

app=$KFF_WIN32_DIR/KeloFastForward.exe
pet=$KFF_WIN32_DIR/pet/kelopet.exe
[ -f "$app" ] || { echo "missing $app: build the win32 preset first" >&2; exit 1; }

if [ $# -gt 0 ]; then
  checks=("$@")
else
  # The build lists the checks of this tree; an old driver left beside them
  # by a removed source is not one of them.
  list=$KFF_WIN32_DIR/drivers/checks.txt
  [ -f "$list" ] || { echo "missing $list: build the win32 preset first" >&2; exit 1; }
  mapfile -t checks < <(grep -v '^$' "$list")
fi
[ ${#checks[@]} -gt 0 ] || { echo "no check drivers in $KFF_WIN32_DIR/drivers" >&2; exit 1; }

kff_wine_setup || exit 1

failed=0
skips=()
for name in "${checks[@]}"; do
  dir=$KFF_ROOT/build/wine-checks/$name
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$app" "$dir/"
  t0=${EPOCHREALTIME/./}
  timeout "${KFF_CHECK_TIMEOUT:-120}" wine "$KFF_WIN32_DIR/drivers/$name.exe" \
    "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" >"$dir/log.txt" 2>&1
  rc=$?
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  ms=$(( (${EPOCHREALTIME/./} - t0) / 1000 ))
  secs=$(printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100)))
  if [ $rc -eq 0 ]; then
    printf 'PASS  %-28s %5s s\n' "$name" "$secs"
  else
    [ $rc -eq 124 ] && echo "timed out after ${KFF_CHECK_TIMEOUT:-120} s" >>"$dir/log.txt"
    printf 'FAIL  %-28s %5s s  (exit %d)\n' "$name" "$secs" "$rc"
    sed 's/^/      /' "$dir/log.txt"
    failed=$((failed + 1))
  fi
  # A row that did not run here is reported as skipped, with its reason,
  # here and in the summary below: never folded into the check's PASS.
  while IFS= read -r line; do
    echo "      $line"
    skips+=("$name: ${line#SKIP  }")
  done < <(tr -d '\r' <"$dir/log.txt" | grep '^SKIP  ')
done

echo "Wine checks: $((${#checks[@]} - failed)) of ${#checks[@]} passed, ${#skips[@]} rows skipped"
for s in "${skips[@]}"; do echo "  SKIP  $s"; done
[ $failed -eq 0 ]
