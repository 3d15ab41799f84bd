#!/usr/bin/env bash
# The coverage map of the product: builds the host suites with gcov's
# counters (preset coverage, build/coverage/), runs them with ctest, and
# writes docs/coverage.md: for each file of the product (app/, dialog/,
# pet/, settings/), the lines no check runs and the branches none takes. A
# map of where a check is missing, not a target: no figure in it fails
# anything. Not part of tools/test.sh.
#
#   tools/coverage.sh [-v]    -v (or KFF_VERBOSE=1): every step's output as
#                             well; it is always in build/logs/coverage/
#
# The map is written also when a test fails (the tests step then fails):
# the counters of the tests that ran are as good as ever.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh

kff_verbose_only "usage: tools/coverage.sh [-v]" "$@"

build=$root/build/coverage

tests() {
  # Counters from an earlier run would add to this one's.
  find "$build" -name '*.gcda' -delete
  ctest --preset coverage -j"$(kff_jobs)" --no-tests=error
}

# gcov's own report of the counters, read by tools/coverage_report.py.
report() { python3 tools/coverage_report.py "$build" "$root" docs/coverage.md; }

kff_steps_begin deps build tests report
kff_step deps bash tools/install-deps.sh coverage &&
  kff_step build kff_build_preset coverage || { kff_summary; exit 1; }
kff_step tests tests
kff_step report report && echo "the map: docs/coverage.md"
kff_summary
