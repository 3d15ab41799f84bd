#!/usr/bin/env bash
# The interval benchmark (tests/bench/ticks.cpp, one source on the scenario
# library's two backends) on the host layer and under Wine, and the plot of
# the README's Performance section. Not part of tools/test.sh: it takes
# several minutes (100 pets under Wine are 100 Wine processes).
#
#   tools/bench.sh [PETS...]      default: 1 10 100
#
# For each pet count: build/host/kff_bench --pets=N (lines in
# build/bench/host-N.txt) and build/win32/drivers/bench_ticks.exe (lines in
# build/bench/wine-N.txt); then tools/plot_intervals.py draws
# docs/intervals.png and prints the tables. Each run judges the tool's rate
# against the bare loop's, both ways (VS_BARE_LOW to VS_BARE_HIGH,
# tests/scenarios/pace.h), and prints PASS or FAIL per position, beside the
# CPU time per tick of each; the script ends with PASS or FAIL and exits
# non-zero on FAIL. The plot is drawn whenever every run measured all its
# positions, also when a median left the band.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 10 100)
out=$root/build/bench
mkdir -p "$out"

jobs=${KFF_JOBS:-$(nproc)}

bash tools/install-deps.sh test
cmake --preset host >/dev/null && cmake --build --preset host -j"$jobs" --target kff_bench >/dev/null || exit 1
cmake --preset win32 >/dev/null && cmake --build --preset win32 -j"$jobs" >/dev/null || exit 1

# A run that measured every position has one vs_bare line per position
# (three, the programs' default); one that stopped short leaves the plot alone.
complete() { [ "$(grep -c '^BENCH .* vs_bare=' "$1")" -ge 3 ]; }
failed=0
incomplete=0
for n in "${counts[@]}"; do
  echo "== host, $n pets"
  build/host/kff_bench --pets="$n" >"$out/host-$n.txt" || failed=1
  grep -E '^(PASS|FAIL)  ' "$out/host-$n.txt"
  complete "$out/host-$n.txt" || { grep -v '^BENCH' "$out/host-$n.txt"; incomplete=1; }
done

KFF_PRIVATE_DISPLAY=1
. tools/wine/env.sh
kff_wine_setup || exit 1
pet=$KFF_WIN32_DIR/pet/kelopet.exe
for n in "${counts[@]}"; do
  echo "== wine, $n pets"
  dir=$out/wine-$n; rm -rf "$dir"; mkdir -p "$dir"
  cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$dir/"
  wine "$KFF_WIN32_DIR/drivers/bench_ticks.exe" "$(kff_winpath "$dir/KeloFastForward.exe")" \
    "$(kff_winpath "$pet")" --pets="$n" >"$dir/bench.log" || failed=1
  tr -d '\r' <"$dir/bench.log" >"$out/wine-$n.txt"
  grep -E '^(PASS|FAIL)  ' "$out/wine-$n.txt"
  complete "$out/wine-$n.txt" || { grep -v '^BENCH' "$out/wine-$n.txt"; incomplete=1; }
  wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1
done

if [ $incomplete -ne 0 ]; then
  echo "bench: a run stopped short; docs/intervals.png is left as it was" >&2
else
  # Debian's own python3, which has python3-matplotlib.
  /usr/bin/python3 tools/plot_intervals.py "$out" docs/intervals.png || failed=1
fi
if [ $failed -eq 0 ] && [ $incomplete -eq 0 ]; then
  echo "bench: PASS"
else
  echo "bench: FAIL"
  exit 1
fi
