#!/usr/bin/env bash
# The interval benchmark (tests/bench/ticks.cpp, one source on the scenario
# library's two backends) on the host layer and under Wine, and the page it
# makes of its run: docs/performance.md, with the picture docs/intervals.png.
# Not part of tools/test.sh: it takes about 12 minutes (100 pets under Wine
# are 100 Wine processes).
#
#   tools/bench.sh [-v] [--busy=CPUS] [PETS...]      default: 1 10 100
#
# For each pet count: build/host/kff_bench --pets=N (lines in
# build/bench/host-N.txt) and build/win32/drivers/bench_ticks.exe (lines in
# build/bench/wine-N.txt); then tools/plot_intervals.py draws
# docs/intervals.png and prints the tables, and the page is written from this
# run alone: what was measured and how, on what machine, and the figures.
# Each run judges the tool's rate against the bare loop's, both ways
# (VS_BARE_LOW to VS_BARE_HIGH, tests/scenarios/pace.h), and prints PASS or
# FAIL per position, beside the CPU time per tick of each; the script ends
# with the summary of its steps and exits non-zero when one failed. The plot
# and the page are made whenever every run measured all its positions, also
# when a median left the band: the page counts the positions within it.
#
# --busy=CPUS (0,1, say) runs the Wine benchmark once more for each pet
# count, pinned to those CPUs with a busy loop pinned beside it (lines in
# build/bench/busy/wine-N.txt), for the page's figures on busy cores: the
# CPU a user on a slow or loaded PC pays.
#
# -v (or KFF_VERBOSE=1) shows every step's output as well; it is always in
# build/logs/bench/STEP.log.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh
counts=()
busy=
for arg in "$@"; do
  case $arg in
    -v) export KFF_VERBOSE=1 ;;
    --busy=?*) busy=${arg#--busy=} ;;
    *[!0-9]* | '') echo "usage: tools/bench.sh [-v] [--busy=CPUS] [PETS...]" >&2; exit 2 ;;
    *) counts+=("$arg") ;;
  esac
done
[ ${#counts[@]} -gt 0 ] || counts=(1 10 100)
out=$root/build/bench
mkdir -p "$out"
# The plot reads every file in $out: only this run's are left there.
rm -f "$out"/host-*.txt "$out"/wine-*.txt
rm -rf "$out/busy"
# What the page says of the machine, as the run begins.
began=$(kff_now_ms)
cpus=$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)
load=$(cut -d ' ' -f 1-3 /proc/loadavg)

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

# glance FILE...: a few lines on what one platform's runs show, for the top
# of the page.
glance() {
  awk '
    # range NAME VALUE: the lowest and highest of each figure, in lo[] and hi[]
    function range(name, v) {
      if (!(name in lo) || v < lo[name]) lo[name] = v
      if (!(name in hi) || v > hi[name]) hi[name] = v
    }
    /^BENCH / {
      split("", f)
      for (i = 3; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      if ("vs_bare" in f) {
        n++
        range("vs", f["vs_bare"]); range("main", f["vs_main"])
        range("round", f["vs_bare_min"]); range("round", f["vs_bare_max"])
        tool = f["cpu_us_per_tick"]; way = f["bare_cpu_us_per_tick"]; mainth = f["main_cpu_us_per_tick"]
        if (tool >= 0 && way > 0 && mainth > 0) {
          cpus++
          range("cpu_way", tool / way); range("cpu_main", tool / mainth); range("way_main", way / mainth)
        }
        if (f["pets"] == 1 && f["interval_ms"] == 1) sleep1 = f["bare_ms"]
      }
      if ("start_launch_ms" in f && f["pets"] > most) { most = f["pets"]; each = f["handling_ms"] / f["pets"] }
    }
    /^(PASS|FAIL)  [0-9]+ pets at slider / { judged++; if ($1 == "FAIL") failed++ }
    END {
      if (n == 0) { print "- nothing was measured."; exit }
      printf "- tool ÷ bare loop run the tool'"'"'s way, fastest windows: %.3f to %.3f;", lo["vs"], hi["vs"]
      printf " %d of %d positions within the band.\n", judged - failed, judged
      printf "- tool ÷ bare loop on the main thread, fastest windows: %.3f to %.3f.\n", lo["main"], hi["main"]
      printf "- single rounds, tool ÷ the tool'"'"'s way: %.3f to %.3f.\n", lo["round"], hi["round"]
      if (cpus) {
        printf "- CPU time per tick, tool ÷ the tool'"'"'s way: %.2f to %.2f;", lo["cpu_way"], hi["cpu_way"]
        printf " tool ÷ the main thread: %.2f to %.2f;", lo["cpu_main"], hi["cpu_main"]
        printf " the tool'"'"'s way ÷ the main thread: %.2f to %.2f.\n", lo["way_main"], hi["way_main"]
      }
      if (sleep1 != "") printf "- the bare loop with one pet at 1 ms: %.2f ms a tick, the sleep and one send.\n", sleep1
      if (most) printf "- a pet answers a paint in %.3f ms (the handling of %d, per pet).\n", each, most
    }' "$@"
}

# busy_glance: the paragraph on the busy cores' runs, when there were any.
busy_glance() {
  [ -n "$busy" ] || return 0
  local n files=()
  for n in "${counts[@]}"; do files+=("$out/busy/wine-$n.txt"); done
  printf '\nUnder Wine on CPUs %s with a busy loop pinned beside the run (`--busy`):\n\n' "$busy"
  glance "${files[@]}"
}

# write_page PAGE: the page of this run, from its files in $out and the
# plot's tables.
write_page() {
  local page=$1 commit n band minutes wine_files=() host_files=()
  commit=$(git rev-parse --short HEAD 2>/dev/null || echo unknown)
  git diff --quiet HEAD -- . ':!docs' 2>/dev/null || commit="$commit with changes not committed"
  for n in "${counts[@]}"; do wine_files+=("$out/wine-$n.txt") host_files+=("$out/host-$n.txt"); done
  band=$(grep -ho -m 1 '[0-9.]* to [0-9.]*: [0-9.]*$' "$out/host-${counts[0]}.txt" | sed 's/:.*//')
  minutes=$(( ($(kff_now_ms) - began + 30000) / 60000 ))
  {
    cat <<EOF
# Performance

Written by \`tools/bench.sh\` from its last run, figures and text alike; run it
again to renew this page and its picture.

This run: $(date -u '+%Y-%m-%d %H:%M') UTC, commit $commit, $(wine --version 2>/dev/null).
It ran on CPUs $cpus ($(nproc) of them), from a load average of $load,
for pet counts $(echo "${counts[*]}" | sed 's/ /, /g'), in about $minutes minutes.
The band for tool ÷ bare loop: ${band:-?}.

Under Wine:

$(glance "${wine_files[@]}")

On the host layer:

$(glance "${host_files[@]}")
$(busy_glance)

![Achieved tick interval against the slider position, beside the bare loop](intervals.png)

## How it is measured

The benchmark is one source, \`tests/bench/ticks.cpp\`, written on the scenario
library's driving interface (\`tests/scenarios/drive.h\`) and built for both
backends. \`kff_bench\` runs the program in the benchmark's process on the host
layer, on the layer's real-time clock. \`bench_ticks.exe\` drives the real exe
under Wine. For each pet count N, bench.sh runs \`kff_bench --pets=N\` and
\`bench_ticks.exe APP_EXE PET_EXE --pets=N\`.

Each starts the tool once. At slider 0, 333 and 666 it runs the scenario
side's measurement, \`ToolAgainstBareLoop\` (\`tests/scenarios/pace.cpp\`): twelve
rounds, each of three short windows of at least 10 ticks and 0.2 s, each
begun 50 ms after its loop's start:

1. Start, which gathers the running pets at once, then a window of the
   **tool**'s ticks; then Stop.
2. A window of the **bare loop run the tool's way**: the worker's own calls
   and nothing else (\`Sleep(UpdateInterval)\`, then for every pet \`IsWindow\`
   and \`SendMessageTimeoutA(WM_PAINT, SMTO_NORMAL | SMTO_ABORTIFHUNG,
   1000 ms)\`, inside \`timeBeginPeriod(1)\`), on a thread made by
   \`CreateThread\` from the procedure of a dialog of the benchmark's own. The
   dialog is shown for the whole measurement, on a thread of its own, as the
   tool's is: whatever a thread beside a dialog costs the platform is in this
   loop as in the tool's worker.
3. A window of the same **bare loop on the benchmark's main thread**, as a
   plain program would run it (the dialog stands idle meanwhile).

Every window is timed from the first pet's own paint moments (the stand-in
keeps the moment of each of its last sent paints), from one paint to the one
N ticks later, so nothing looks at the pets during a window. A burst of load
can only lengthen a window, so of each kind the **fastest** window is the
figure: the one the load touched least. At every position the tool's fastest
over the fastest of the loop run its way (in ticks per second) must lie
within the band, \`VS_BARE_LOW\` to \`VS_BARE_HIGH\` in
\`tests/scenarios/pace.h\`, which the Wine rows use too. Below it is the tool's
own cost; above it is work the tool left out. A worker whose ticks are 10 %
longer or shorter falls outside it. Where the figure lies outside the band
after the twelve rounds, up to eight more are made, the figure then of all
(the rounds column counts them): a tool that is off keeps its figure. The
script prints PASS or FAIL for every position and exits non-zero on a FAIL.

\`tools/plot_intervals.py\` draws the picture and prints the tables. Top: the
tool's curves, solid, and the loop run the tool's way, dashed. Bottom: tool ÷
that loop per point, with the range of the rounds' own ratios, and tool ÷ the
main thread's loop as crosses; the band dotted. The raw results are in
\`build/bench/\`: \`host-N.txt\` and \`wine-N.txt\`, one \`BENCH\` line per figure,
with the same keys from both programs. Either program takes other positions
(\`--positions=0,200,...\`), and \`--rounds=R\`, \`--window_ticks=T\` and
\`--window_ms=MS\`. Every window costs at least 10 ticks, so slider 666 is
the longest position, and 800 or 1000 would add about 5 or 20 minutes.
With \`--busy=CPUS\` the Wine runs are made once more, each pinned to those
CPUs beside a busy loop pinned there too (\`taskset\`), their lines in
\`build/bench/busy/\`: the paragraph on busy cores at the top of the page.

## How to read the figures

- **ms per tick** is the time between two paints of a pet in the fastest
  window of each kind. **ratio** is the tool's rate over the ideal
  1000 / (UpdateInterval + handling). **handling** is the time all the pets
  together take to answer one \`WM_PAINT\` each, measured once from the
  benchmark while no run is active.
- **tool ÷ bare loop** is the tool's ticks per second over the bare loop's,
  fastest over fastest; in brackets the range of the rounds' own tool ÷ the
  loop run the tool's way. 1 means the tool ticks as fast as anything that
  makes its calls can, on this machine at that moment. What it then loses
  against the ideal comes from the platform, not from the tool: the sleep's
  overshoot, the pets' handling and each send's round trip.
- Single rounds spread widest with many pets under Wine. A tick is one send
  per pet, each a round trip through the wineserver, on cores shared with the
  pet processes. Whatever takes a core stretches the window it falls in.
- **CPU time per tick** is the median over the windows of each kind, as Linux
  counts it: user and system time, to the nanosecond, from each thread's
  \`schedstat\` (\`/proc/PID/stat\` counts 10 ms ticks), read at each window's
  two ends. Under Wine the tool's figure is every thread of its Unix process,
  found by its command line through the Z: drive, since Wine's
  \`GetProcessTimes\` reports no other process; the loop run the tool's way
  counts the benchmark's threads that its dialog and loop run on; the main
  thread's loop counts that thread. None has the wineserver's share of each
  send. On the host layer the tool shares its process with the pets: its
  figure is its dialog's thread and the threads started by the last Start
  (the worker, since the pets are running), the loop run the tool's way its
  two threads, and the main thread's loop that thread's own CPU clock.
  **The tool's way ÷ main thread** is what the platform charges a loop for
  running on a thread beside a dialog, the same calls either way. On the
  host layer a dialog's thread waiting in its loop wakes every 20 ms in real
  time (so that the layer sees an ended process), which the tool and the
  loop run its way both pay: at long intervals it is most of their CPU.
- **The limit**: short intervals are bounded by the sleep's overshoot and,
  with many pets, by the pets' handling. Under Wine a send to another process
  is a round trip through the wineserver, and the stand-in paints with GDI on
  X. On the host layer the pets are threads of one process.
- **Start to all fast-forwarded, launching**: the pets' windows show up after
  the launch phase's first gathering, so its first re-collection finds them,
  3000 ms later (\`RECOLLECT_PERIOD_MS\`). Where a hundred take longer than
  that to show their windows, a later re-collection finds the last of them.
  **Pets running**: Start gathers them at once, one paint round each.

## The figures
EOF
    grep -v '^wrote ' "$KFF_LOG_DIR/plot.log"
  } >"$page"
}

steps=(deps host-build win32-build)
for n in "${counts[@]}"; do steps+=("host-$n"); done
steps+=(prefix)
for n in "${counts[@]}"; do steps+=("wine-$n"); done
if [ -n "$busy" ]; then for n in "${counts[@]}"; do steps+=("busy-$n"); done; fi
steps+=(plot page)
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

# busy_run N: the Wine run again, pinned to $busy beside a busy loop there.
busy_run() {
  local n=$1 dir=$out/busy/wine-$1 spin rc
  rm -rf "$dir"; mkdir -p "$dir"
  cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$dir/"
  taskset -c "$busy" sh -c 'while :; do :; done' &
  spin=$!
  bench_run "$out/busy/wine-$n.txt" taskset -c "$busy" wine "$KFF_WIN32_DIR/drivers/bench_ticks.exe" \
    "$(kff_winpath "$dir/KeloFastForward.exe")" "$(kff_winpath "$pet")" --pets="$n"
  rc=$?
  kill "$spin"
  kff_wine_end
  return $rc
}
if [ -n "$busy" ]; then
  for n in "${counts[@]}"; do
    kff_step "busy-$n" busy_run "$n"
    grep -E '^(PASS|FAIL)  ' "$out/busy/wine-$n.txt" | sed 's/^/      /'
    complete "$out/busy/wine-$n.txt" || incomplete=1
  done
fi

if [ $incomplete -ne 0 ]; then
  kff_skip plot "a run stopped short; docs/intervals.png is left as it was"
  kff_skip page "a run stopped short; docs/performance.md is left as it was"
else
  plot() {
    local py
    py=$(plot_python) && "$py" tools/plot_intervals.py "$out" docs/intervals.png
  }
  if kff_step plot plot; then
    grep -v '^wrote ' "$KFF_LOG_DIR/plot.log"
    kff_step page write_page docs/performance.md
  else
    kff_skip page "the plot failed; docs/performance.md is left as it was"
  fi
fi
kff_summary
