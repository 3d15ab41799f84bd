#!/usr/bin/env bash
# Runs every Wine check that the win32 build lists in
# build/win32/drivers/checks.txt (one per scenario table
# tests/scenarios/tables/NAME.cpp, and check_pet_ops) against the built tool and prints
# PASS or FAIL for each. Exits non-zero if any check fails or none was found.
#
#   tools/wine/run-checks.sh [NAME...]    # e.g. check_dialog; default: all
#
# Each check gets a fresh copy of KeloFastForward.exe in a folder of its own
# (build/wine-checks/NAME/), so it starts without a settings file, and the
# stand-in pet's path. Its output goes to build/wine-checks/NAME/log.txt and
# is printed when it fails. Every Wine process is ended between checks.
#
# The rows that take real minutes (a check's --list-long: the timed
# restarts) run beside the others, each in a Wine of its own: a copy of the
# prefix (build/wine-prefix-long-N) and an Xvfb display of its own, its
# output in build/wine-checks/NAME-ROW/. KFF_LONG=0 leaves them out; they
# are then reported as skipped.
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

# check_locale NAME: the locale a check runs in. A table that names ANSI code
# page 1252 (ANSI_CODE_PAGE(1252), tests/scenarios/scenario.h) runs in
# en_US.UTF-8, every other in the prefix's ja_JP.UTF-8 (code page 932).
check_locale() {
  local src=$KFF_ROOT/tests/scenarios/tables/${1#check_}.cpp
  if [ -f "$src" ] && grep -q '^ANSI_CODE_PAGE(1252);' "$src"; then echo en_US.UTF-8; else echo "$LANG"; fi
}

# secs T0: seconds since T0 (kff_now_ms), to a tenth.
secs() {
  local ms=$(( $(kff_now_ms) - $1 ))
  printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100))
}

# The long rows, started first so that they run while the others do.
longs=()
if [ "${KFF_LONG:-1}" != 0 ]; then
  for name in "${checks[@]}"; do
    # Only a scenario check knows --list-long.
    [ -f "$KFF_ROOT/tests/scenarios/tables/${name#check_}.cpp" ] || continue
    while IFS= read -r line; do
      [ "${line#LONG }" != "$line" ] && longs+=("$name ${line#LONG }")
    done < <(wine "$KFF_WIN32_DIR/drivers/$name.exe" --list-long 2>/dev/null | tr -d '\r')
  done
  # A prefix is copied whole once its server has written it out.
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
fi

# long_row N NAME ROW: the row in the N-th Wine of its own.
long_row() {
  local n=$1 name=$2 row=$3
  local dir=$KFF_ROOT/build/wine-checks/$name-$row prefix=$KFF_ROOT/build/wine-prefix-long-$n
  rm -rf "$dir" "$prefix"; mkdir -p "$dir"
  cp "$app" "$dir/"
  cp -a "$WINEPREFIX" "$prefix"
  local t0; t0=$(kff_now_ms)
  (
    export WINEPREFIX=$prefix
    KFF_XVFB_PID=
    trap kff_wine_cleanup EXIT
    kff_wine_display || exit 1
    loc=$(check_locale "$name")
    LANG=$loc LC_ALL=$loc KFF_LONG=1 timeout "${KFF_LONG_TIMEOUT:-600}" wine "$KFF_WIN32_DIR/drivers/$name.exe" \
      "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" "$row" >"$dir/log.txt" 2>&1
  )
  local rc=$?
  [ $rc -eq 124 ] && echo "timed out after ${KFF_LONG_TIMEOUT:-600} s" >>"$dir/log.txt"
  echo "$rc $(secs "$t0")" >"$dir/result"
  rm -rf "$prefix"
}

long_pids=()
for i in "${!longs[@]}"; do
  read -r name row <<<"${longs[$i]}"
  long_row "$i" "$name" "$row" &
  long_pids+=($!)
done

# report NAME RC SECS DIR: one check's line, its log when it failed, and its
# skipped rows. A row that did not run here is reported as skipped, with its
# reason, here and in the summary: never folded into the check's PASS.
failed=0
skips=()
report() {
  local name=$1 rc=$2 secs=$3 dir=$4
  if [ "$rc" -eq 0 ]; then
    printf 'PASS  %-40s %5s s\n' "$name" "$secs"
  else
    printf 'FAIL  %-40s %5s s  (exit %d)\n' "$name" "$secs" "$rc"
    sed 's/^/      /' "$dir/log.txt"
    failed=$((failed + 1))
  fi
  local line
  while IFS= read -r line; do
    echo "      $line"
    skips+=("$name: ${line#SKIP  }")
  done < <(tr -d '\r' <"$dir/log.txt" | grep '^SKIP  ')
}

for name in "${checks[@]}"; do
  dir=$KFF_ROOT/build/wine-checks/$name
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$app" "$dir/"
  t0=$(kff_now_ms)
  # Its long rows run in their own Wine: here they are left out.
  loc=$(check_locale "$name")
  LANG=$loc LC_ALL=$loc KFF_LONG=0 timeout "${KFF_CHECK_TIMEOUT:-120}" wine "$KFF_WIN32_DIR/drivers/$name.exe" \
    "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" >"$dir/log.txt" 2>&1
  rc=$?
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
  [ $rc -eq 124 ] && echo "timed out after ${KFF_CHECK_TIMEOUT:-120} s" >>"$dir/log.txt"
  # The long rows' SKIP lines say they run apart; they are reported below.
  if [ ${#longs[@]} -gt 0 ]; then
    grep -v '^SKIP  .*(long: ' "$dir/log.txt" | tr -d '\r' >"$dir/log.tmp"; mv "$dir/log.tmp" "$dir/log.txt"
  fi
  report "$name" "$rc" "$(secs "$t0")" "$dir"
done

for i in "${!longs[@]}"; do
  read -r name row <<<"${longs[$i]}"
  wait "${long_pids[$i]}"
  dir=$KFF_ROOT/build/wine-checks/$name-$row
  read -r rc took <"$dir/result" 2>/dev/null || { rc=1; took=0; }
  report "$name $row" "$rc" "$took" "$dir"
done

total=$(( ${#checks[@]} + ${#longs[@]} ))
echo "Wine checks: $((total - failed)) of $total passed (${#longs[@]} long rows apart), ${#skips[@]} rows skipped"
for s in "${skips[@]}"; do echo "  SKIP  $s"; done
[ $failed -eq 0 ]
