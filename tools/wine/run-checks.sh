#!/usr/bin/env bash
# Runs every Wine check that the win32 build lists in
# build/win32/drivers/checks.txt (one per scenario table
# tests/scenarios/tables/NAME.cpp, and check_pet_ops) against the built tool
# and prints PASS or FAIL for each. Exits non-zero if any check fails or none
# was found.
#
#   tools/wine/run-checks.sh [NAME...]    # e.g. check_dialog; default: all
#
# Each check gets a fresh copy of KeloFastForward.exe in a folder of its own
# (build/wine-checks/NAME/), so it starts without a settings file, and the
# stand-in pet's path. Its output goes to build/wine-checks/NAME/log.txt and
# is printed when it fails. Every Wine process is ended between checks.
#
# A check writes the rows it did not run, with the reason, to the file that
# KFF_SKIP_FILE names (NAME/skipped.txt), a line "ROW<tab>WHY" each; the
# runner lists them at its end, and in build/wine-checks/skipped.txt.
#
# A check's --describe names the rows that take real minutes (the timed
# restarts) and the ANSI code page it runs under (CODEPAGE 1252: in
# en_US.UTF-8, CODEPAGE 936: in zh_CN.UTF-8; otherwise the prefix's
# ja_JP.UTF-8, code page 932). The long
# rows run beside the others, each in a Wine of its own: a copy of the
# prefix (build/wine-prefix-long-N) and an Xvfb display of its own, its
# output in build/wine-checks/NAME-ROW/; the check itself then runs with
# --except-long. KFF_LONG=0 leaves them out; they are then reported as
# skipped. The other checks run KFF_WINE_LANES at a time (2 unless set),
# each lane past the first in a Wine of its own too.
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

out=$KFF_ROOT/build/wine-checks
mkdir -p "$out"

# secs T0: seconds since T0 (kff_now_ms), to a tenth.
secs() {
  local ms=$(( $(kff_now_ms) - $1 ))
  printf '%d.%d' $((ms / 1000)) $((ms % 1000 / 100))
}

# What each check says of itself (--describe): its long rows, started first
# so that they run while the others do, and the ANSI code page it runs
# under, 932 unless it names another.
longs=()
declare -A has_longs=() locale_of=()
for name in "${checks[@]}"; do
  locale_of[$name]=$LANG
  while IFS= read -r line; do
    case $line in
      "LONG "*)
        [ "${KFF_LONG:-1}" != 0 ] || continue
        longs+=("$name ${line#LONG }")
        has_longs[$name]=1
        ;;
      "CODEPAGE "*)
        loc=$(kff_codepage_locale "${line#CODEPAGE }")
        [ -n "$loc" ] || { echo "$name: no locale for its ${line}" >&2; exit 1; }
        locale_of[$name]=$loc
        ;;
    esac
  done < <(wine "$KFF_WIN32_DIR/drivers/$name.exe" --describe 2>/dev/null | tr -d '\r')
done
# A prefix is copied whole once its server has written it out.
kff_wine_end

# run_check DIR TIMEOUT DRIVER ARGS...: the driver against a fresh copy of
# the tool in DIR; its output in DIR/log.txt, the rows it skipped in
# DIR/skipped.txt. Its exit code.
run_check() {
  local dir=$1 limit=$2 driver=$3; shift 3
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$app" "$dir/"
  : >"$dir/skipped.txt"
  local loc=${locale_of[$driver]:-$LANG}
  LANG=$loc LC_ALL=$loc KFF_SKIP_FILE=$(kff_winpath "$dir/skipped.txt") timeout "$limit" \
    wine "$KFF_WIN32_DIR/drivers/$driver.exe" \
    "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" "$@" >"$dir/log.txt" 2>&1
  local rc=$?
  [ $rc -eq 124 ] && echo "timed out after $limit s" >>"$dir/log.txt"
  return $rc
}

# in_own_wine PREFIX CMD...: CMD in a Wine of its own: the copy of the
# prefix at PREFIX and an Xvfb display of its own, both gone after. The
# copies are made before any Wine runs, of a prefix its server has written
# out whole.
in_own_wine() {
  local prefix=$1; shift
  (
    export WINEPREFIX=$prefix
    KFF_XVFB_PID=
    trap kff_wine_cleanup EXIT
    kff_wine_display || exit 1
    "$@"
  )
  local rc=$?
  rm -rf "$prefix"
  return $rc
}

# long_row N NAME ROW: the row in the N-th Wine of its own.
long_row() {
  local n=$1 name=$2 row=$3
  local dir=$out/$name-$row t0
  t0=$(kff_now_ms)
  in_own_wine "$KFF_ROOT/build/wine-prefix-long-$n" run_check "$dir" "${KFF_LONG_TIMEOUT:-600}" "$name" "$row"
  echo "$? $(secs "$t0")" >"$dir.result"
}

# check_lane: runs the checks one after the other, each taken from the queue
# by the first lane free (a check is claimed by making its claim folder);
# a check's code and time go to its .result, its Wine is ended after it.
check_lane() {
  local name dir t0 rc extra
  for name in "${checks[@]}"; do
    mkdir "$out/claims/$name" 2>/dev/null || continue
    dir=$out/$name
    t0=$(kff_now_ms)
    # Its long rows run in their own Wine: here they are left out.
    extra=()
    [ -n "${has_longs[$name]:-}" ] && extra=(--except-long)
    run_check "$dir" "${KFF_CHECK_TIMEOUT:-120}" "$name" "${extra[@]}"
    rc=$?
    kff_wine_end
    echo "$rc $(secs "$t0")" >"$dir.result"
  done
}

lanes=${KFF_WINE_LANES:-2}
rm -rf "$out/claims" "$out"/*.result; mkdir -p "$out/claims"
for i in "${!longs[@]}"; do
  rm -rf "$KFF_ROOT/build/wine-prefix-long-$i"
  cp -a "$WINEPREFIX" "$KFF_ROOT/build/wine-prefix-long-$i"
done
for ((lane = 1; lane < lanes; lane++)); do
  rm -rf "$KFF_ROOT/build/wine-prefix-lane-$lane"
  cp -a "$WINEPREFIX" "$KFF_ROOT/build/wine-prefix-lane-$lane"
done

long_pids=()
for i in "${!longs[@]}"; do
  read -r name row <<<"${longs[$i]}"
  long_row "$i" "$name" "$row" &
  long_pids+=($!)
done

# report NAME RC SECS DIR: one check's line, its log when it failed, and its
# skipped rows. A row that did not run here is reported as skipped, with its
# reason, here and in the summary: never folded into the check's PASS.
failed=()
failed_names=()
skips=()
report() {
  local name=$1 rc=$2 secs=$3 dir=$4
  if [ "$rc" -eq 0 ]; then
    printf 'PASS  %-40s %5s s\n' "$name" "$secs"
  else
    printf 'FAIL  %-40s %5s s  (exit %d)\n' "$name" "$secs" "$rc"
    tr -d '\r' <"$dir/log.txt" | sed 's/^/      /'
    failed+=("$name (log: ${dir#"$KFF_ROOT"/}/log.txt)")
    failed_names+=("${name// /:}")
  fi
  local row why
  while IFS=$'\t' read -r row why; do
    echo "      SKIP  $row ($why)"
    skips+=("${name%% *}"$'\t'"$row"$'\t'"$why")
  done < <(tr -d '\r' 2>/dev/null <"$dir/skipped.txt")
}

# The checks mostly wait on real time: KFF_WINE_LANES of them (2 unless
# set) run side by side, the first lane in the prefix itself, each other in
# a Wine of its own.
lane_pids=()
for ((lane = 1; lane < lanes; lane++)); do
  in_own_wine "$KFF_ROOT/build/wine-prefix-lane-$lane" check_lane &
  lane_pids+=($!)
done
check_lane
for pid in "${lane_pids[@]}"; do wait "$pid"; done
rm -rf "$out/claims"

for name in "${checks[@]}"; do
  dir=$out/$name
  read -r rc took 2>/dev/null <"$dir.result" || { rc=1; took=0; }
  report "$name" "$rc" "$took" "$dir"
done

for i in "${!longs[@]}"; do
  read -r name row <<<"${longs[$i]}"
  wait "${long_pids[$i]}"
  dir=$out/$name-$row
  read -r rc took 2>/dev/null <"$dir.result" || { rc=1; took=0; }
  report "$name $row" "$rc" "$took" "$dir"
done

total=$(( ${#checks[@]} + ${#longs[@]} ))
passed=$(( total - ${#failed[@]} ))
printf '%s\n' "${skips[@]}" | grep -v '^$' >"$out/skipped.txt"
echo "Wine checks: $passed of $total passed (${#longs[@]} long rows apart), ${#skips[@]} rows skipped"
for s in "${skips[@]}"; do
  IFS=$'\t' read -r name row why <<<"$s"
  echo "  SKIP  $name: $row ($why)"
done
for f in "${failed[@]}"; do echo "  FAIL  $f"; done
# The step's line names what failed: a summary cut short still shows it.
if [ -n "${KFF_STEP_NOTE:-}" ]; then
  note="$passed of $total checks passed, ${#skips[@]} rows skipped (${out#"$KFF_ROOT"/}/skipped.txt)"
  [ ${#failed_names[@]} -eq 0 ] || note+="; failed: ${failed_names[*]}"
  echo "$note" >"$KFF_STEP_NOTE"
fi
[ ${#failed[@]} -eq 0 ]
