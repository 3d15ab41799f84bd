#!/usr/bin/env bash
# The interval benchmark (tests/bench/ticks.cpp, one source on the scenario
# library's two backends) on the host layer and under Wine, and the plot of
# the README's Performance section. Not part of tools/test.sh: it takes
# several minutes (100 pets under Wine are 100 Wine processes).
#
#   tools/bench.sh [-v] [PETS...]      default: 1 10 100
#
# For each pet count: build/host/kff_bench --pets=N (lines in
# build/bench/host-N.txt) and build/win32/drivers/bench_ticks.exe (lines in
# build/bench/wine-N.txt); then tools/plot_intervals.py draws
# docs/intervals.png and prints the tables. Each run judges the tool's rate
# against the bare loop's (tests/bench/ticks.cpp, VS_BARE_FLOOR) and prints
# PASS or FAIL per position; the script ends with the summary of its steps
# and exits non-zero when one failed. The plot is drawn whenever every run
# measured all its positions, also when a floor was missed.
#
# -v (or KFF_VERBOSE=1) shows every step's output as well; it is always in
# build/logs/bench/STEP.log.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh
counts=()
for arg in "$@"; do
  case $arg in
    -v) export KFF_VERBOSE=1 ;;
    *[!0-9]* | '') echo "usage: tools/bench.sh [-v] [PETS...]" >&2; exit 2 ;;
    *) counts+=("$arg") ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(1 10 100)
out=$root/build/bench
mkdir -p "$out"

# The first python3 on PATH that has matplotlib (Debian's python3-matplotlib
# is for Debian's python3; a python3 put before it on PATH may lack it).
plot_python() {
  local py
  while IFS= read -r py; do
    "$py" -c 'import matplotlib' 2>/dev/null && { echo "$py"; return 0; }
  done < <(type -ap python3)
  echo "bench: no python3 on PATH has matplotlib (package python3-matplotlib)" >&2
  return 1
}

# A run that measured every position has one vs_bare line per position
# (three, the programs' default); one that stopped short leaves the plot alone.
complete() { [ "$(grep -c '^BENCH .* vs_bare=' "$1")" -ge 3 ]; }

# bench_run FILE COMMAND...: one run, its lines in FILE; prints its verdict
# per position.
bench_run() {
  local file=$1; shift
  local rc=0
  "$@" | tr -d '\r' >"$file" || rc=$?
  cat "$file"
  complete "$file" || { echo "bench: the run stopped short" >&2; rc=1; }
  return $rc
}

steps=(deps host-build win32-build)
for n in "${counts[@]}"; do steps+=("host-$n"); done
steps+=(prefix)
for n in "${counts[@]}"; do steps+=("wine-$n"); done
steps+=(plot)
kff_steps_begin "${steps[@]}"

kff_step deps bash tools/install-deps.sh test &&
  kff_step host-build kff_build_preset host kff_bench &&
  kff_step win32-build kff_build_preset win32 || { kff_summary; exit 1; }

incomplete=0
for n in "${counts[@]}"; do
  kff_step "host-$n" bench_run "$out/host-$n.txt" build/host/kff_bench --pets="$n"
  grep -E '^(PASS|FAIL)  ' "$out/host-$n.txt" | sed 's/^/      /'
  complete "$out/host-$n.txt" || incomplete=1
done

KFF_PRIVATE_DISPLAY=1
. tools/wine/env.sh
kff_step prefix kff_wine_setup || { kff_summary; exit 1; }
pet=$KFF_WIN32_DIR/pet/kelopet.exe
wine_run() {
  local n=$1 dir=$out/wine-$1
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$dir/"
  bench_run "$out/wine-$n.txt" wine "$KFF_WIN32_DIR/drivers/bench_ticks.exe" \
    "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" --pets="$n"
  local rc=$?
  kff_wine_end
  return $rc
}
for n in "${counts[@]}"; do
  kff_step "wine-$n" wine_run "$n"
  grep -E '^(PASS|FAIL)  ' "$out/wine-$n.txt" | sed 's/^/      /'
  complete "$out/wine-$n.txt" || incomplete=1
done

if [ $incomplete -ne 0 ]; then
  kff_skip plot "a run stopped short; docs/intervals.png is left as it was"
else
  plot() {
    local py
    py=$(plot_python) && "$py" tools/plot_intervals.py "$out" docs/intervals.png
  }
  kff_step plot plot && grep -v '^wrote ' "$KFF_LOG_DIR/plot.log"
fi
kff_summary
