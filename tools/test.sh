#!/usr/bin/env bash
# Runs every test of the project, setting up what they need first:
#   1. the Debian packages (tools/install-deps.sh test);
#   2. the host suites: presets host, host-asan and host-tsan, each
#      configured, built and run with ctest;
#   3. the win32 build and the Wine checks (tools/wine/run-checks.sh);
#   4. the release check (tools/release/check-package.sh): the zip made
#      twice and compared, its files, and the exe run from it under Wine.
# Every step runs even when an earlier one failed, except those that need
# its output. Prints a summary and exits non-zero if any step failed.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

jobs=${KFF_JOBS:-$(nproc)}
names=()
results=()

# step NAME COMMAND...: runs one step and records PASS or FAIL.
step() {
  local name=$1; shift
  local t0=${EPOCHREALTIME/./}
  echo "==== $name"
  if "$@"; then results+=(PASS); else results+=(FAIL); fi
  local ms=$(( (${EPOCHREALTIME/./} - t0) / 1000 ))
  names+=("$(printf '%-22s %6d.%d s' "$name" $((ms / 1000)) $((ms % 1000 / 100)))")
  echo "==== $name: ${results[-1]}"
  [ "${results[-1]}" = PASS ]
}

skip() {
  names+=("$(printf '%-22s %8s' "$1" '')"); results+=("SKIP ($2)")
  echo "==== $1: skipped ($2)"
}

host_suite() {
  local preset=$1
  cmake --preset "$preset" &&
    cmake --build --preset "$preset" -j"$jobs" &&
    # An empty suite is not a pass.
    ctest --preset "$preset" -j"$jobs" --no-tests=error
}

win32_build() {
  cmake --preset win32 && cmake --build --preset win32 -j"$jobs"
}

step deps bash tools/install-deps.sh test
for preset in host host-asan host-tsan; do
  step "$preset" host_suite "$preset"
done
if step win32 win32_build; then
  step wine bash tools/wine/run-checks.sh
  step package bash tools/release/check-package.sh
else
  skip wine "win32 build failed"
  skip package "win32 build failed"
fi

echo
echo "Summary"
status=0
for i in "${!names[@]}"; do
  printf '  %-10s %s\n' "${results[$i]}" "${names[$i]}"
  [ "${results[$i]}" = PASS ] || status=1
done
[ $status -eq 0 ] && echo "All steps passed." || echo "Some steps FAILED."
exit $status
