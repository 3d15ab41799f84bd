#!/usr/bin/env bash
# Runs every test of the project, setting up what they need first:
#   1. the Debian packages (tools/install-deps.sh test);
#   2. the win32 build;
#   3. the Wine checks (tools/wine/run-checks.sh), then the release check
#      (tools/release/check-package.sh): the zip made twice and compared, its
#      files, and the exe run from it under Wine;
#   4. meanwhile, the host suites: presets host, host-asan and host-tsan, one
#      build after the other, each preset's ctest run beside the next one's
#      build.
# The Wine checks mostly wait on real time, and the host tests run on the
# host layer's exact clock, which no load can make late; the builds are what
# keeps the cores busy, so they go side by side at three priorities: the
# timed Wine checks first, then the host tests, and the compilers take what
# time is left.
#
#   tools/test.sh [-v]     -v (or KFF_VERBOSE=1): every step's output as well
#
# One line per step as it ends, then a summary; every step's output is in
# build/logs/test/STEP.log. Every step runs even when an earlier one failed,
# except those that need its output. Exits non-zero if any step failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh

kff_verbose_only "usage: tools/test.sh [-v]" "$@"

# host_build PRESET: the preset's build, at the lowest of the priorities.
host_build() {
  renice -n 15 -p $BASHPID >/dev/null
  kff_build_preset "$1"
}

# host_tests PRESET WHICH CTEST_ARGS...: its ctest run, and the tests' count
# for the step's line; WHICH names the results' file.
host_tests() {
  local preset=$1 junit=$root/build/$1/ctest-$2.xml
  shift 2
  rm -f "$junit"
  # An empty suite is not a pass.
  ctest --preset "$preset" -j"$(kff_jobs)" --no-tests=error --output-junit "$junit" "$@"
  local rc=$?
  if [ -f "$junit" ]; then
    local tests skipped
    tests=$(grep -o -m 1 '[[:space:]]tests="[0-9]*"' "$junit" | tr -dc 0-9)
    skipped=$(grep -o -m 1 '[[:space:]]skipped="[0-9]*"' "$junit" | tr -dc 0-9)
    local failed
    failed=$(grep -o '<testcase name="[^"]*"[^>]*status="fail"' "$junit" | cut -d'"' -f2 | tr '\n' ' ')
    echo "${tests:-?} tests, ${skipped:-?} skipped${failed:+; failed: ${failed% }}" >"$KFF_STEP_NOTE"
  fi
  return $rc
}

presets=(host host-asan host-tsan)
steps=(deps win32 wine package)
for preset in "${presets[@]}"; do steps+=("$preset-build" "$preset-tests"); done
kff_steps_begin "${steps[@]}"
kff_step deps bash tools/install-deps.sh test
if kff_step win32 kff_build_preset win32; then
  (
    kff_step wine bash tools/wine/run-checks.sh
    kff_step package bash tools/release/check-package.sh
  ) &
else
  kff_skip wine "the win32 build failed"
  kff_skip package "the win32 build failed"
fi

# run_tests PRESET, in the background: its tests, at the host tests'
# priority; one preset's at a time, each waiting until the last one's have
# run.
tests_lock=$root/build/host-tests.lock
run_tests() {
  renice -n 5 -p $BASHPID >/dev/null
  exec {lock}>"$tests_lock" && flock "$lock"
  kff_step "$1-tests" host_tests "$1" tests
}

for preset in "${presets[@]}"; do
  # In a subshell of its own, so that the tests' priority is not the build's.
  if ( kff_step "$preset-build" host_build "$preset" ); then
    run_tests "$preset" &
  else
    kff_skip "$preset-tests" "its build failed"
  fi
done
# Every lane: the Wine checks' and the host tests'.
wait

kff_summary
