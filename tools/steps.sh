# Sourced by the scripts for their steps. A step's output (apt, the builds,
# ctest, the checks) goes to its log, build/logs/SCRIPT/NAME.log (SCRIPT:
# test for tools/test.sh, and so on), and the console gets one line as it
# ends: PASS or FAIL, its name and its time; a failed step's line is
# followed by the last lines of its log. With -v or KFF_VERBOSE=1 the output
# shows as it comes too, each line after its step's name.
#
#   . tools/steps.sh
#   kff_steps_begin NAME...     # the steps of this run, in the summary's order
#   kff_step NAME COMMAND...    # runs COMMAND as a step; its status
#                               # (COMMAND may write one line about what it
#                               # ran to the file $KFF_STEP_NOTE: it ends
#                               # the step's line)
#   kff_skip NAME WHY           # a step that does not run, and why
#   kff_summary                 # every step's line; non-zero unless all passed
#   kff_build_preset PRESET [TARGET...]   # configures and builds a CMake preset
#   kff_verbose_only USAGE "$@"           # the arguments of a script whose
#                                         # one option is -v
#
# A step runs in the calling shell, so a step may set up what later steps
# use; steps in a background subshell report as well, through their result
# files beside the logs.

KFF_ROOT=${KFF_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
. "$KFF_ROOT/tools/time.sh"
KFF_LOG_DIR=$KFF_ROOT/build/logs/$(basename "$0" .sh)
KFF_STEPS=()

kff_jobs() { echo "${KFF_JOBS:-$(nproc)}"; }
kff_verbose() { [ "${KFF_VERBOSE:-0}" = 1 ]; }

kff_verbose_only() {
  local usage=$1; shift
  [ $# -eq 0 ] && return 0
  [ $# -eq 1 ] && [ "$1" = -v ] && { export KFF_VERBOSE=1; return 0; }
  echo "$usage" >&2
  exit 2
}

kff_steps_begin() {
  KFF_STEPS=("$@")
  mkdir -p "$KFF_LOG_DIR"
  local name
  for name in "$@"; do rm -f "$KFF_LOG_DIR/$name.result"; done
}

# kff_step_line STATUS NAME TENTHS [NOTE]: a step's line; a skipped step's
# TENTHS is "-".
kff_step_line() {
  local took='       '
  [ "$3" = - ] || took=$(printf '%5d.%d s' $(($3 / 10)) $(($3 % 10)))
  printf '%-4s  %-16s %s%s\n' "$1" "$2" "$took" "${4:+  $4}"
}

kff_step() {
  local name=$1; shift
  local log=$KFF_LOG_DIR/$name.log t0 rc=0 status=PASS note=
  mkdir -p "$KFF_LOG_DIR"
  export KFF_STEP_NOTE=$KFF_LOG_DIR/$name.note
  rm -f "$KFF_STEP_NOTE"
  t0=$(kff_now_ms)
  if kff_verbose; then
    # Not waited for: a command that starts a server in the background
    # (Xvfb) sets $! itself.
    "$@" > >(tee "$log" | sed -u "s/^/[$name] /") 2>&1 || rc=$?
  else
    "$@" >"$log" 2>&1 || rc=$?
  fi
  local tenths=$((($(kff_now_ms) - t0) / 100))
  [ $rc -eq 0 ] || status=FAIL
  [ -f "$KFF_STEP_NOTE" ] && note=$(head -n 1 "$KFF_STEP_NOTE")
  unset KFF_STEP_NOTE
  echo "$status $tenths $note" >"$KFF_LOG_DIR/$name.result"
  kff_step_line "$status" "$name" "$tenths" "$note"
  if [ $rc -ne 0 ] && ! kff_verbose; then
    echo "      last lines of ${log#"$KFF_ROOT"/}:"
    tail -n "${KFF_LOG_TAIL:-30}" "$log" | sed 's/^/      | /'
  fi
  return $rc
}

kff_skip() {
  echo "SKIP - $2" >"$KFF_LOG_DIR/$1.result"
  kff_step_line SKIP "$1" - "$2"
}

kff_summary() {
  local name status tenths note failed=0
  echo
  echo "Summary"
  for name in "${KFF_STEPS[@]}"; do
    read -r status tenths note 2>/dev/null <"$KFF_LOG_DIR/$name.result" ||
      { status=SKIP tenths=- note="it did not run"; }
    printf '  '; kff_step_line "$status" "$name" "$tenths" "$note"
    # A step that did not run has not passed.
    [ "$status" = PASS ] || failed=1
  done
  if [ $failed -eq 0 ]; then
    echo "All steps passed. Logs: ${KFF_LOG_DIR#"$KFF_ROOT"/}/"
  else
    echo "Not every step passed. Logs: ${KFF_LOG_DIR#"$KFF_ROOT"/}/"
  fi
  return $failed
}

kff_build_preset() {
  local preset=$1; shift
  local targets=()
  [ $# -gt 0 ] && targets=(--target "$@")
  cmake --preset "$preset" && cmake --build --preset "$preset" -j"$(kff_jobs)" "${targets[@]}"
}
