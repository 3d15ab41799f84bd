#!/usr/bin/env bash
# Runs KeloFastForward under Wine, setting up everything it needs first: the
# Debian packages, the win32 build and the project's Wine prefix.
#
#   tools/run.sh               with a display: opens the tool (close it to end)
#                              without one: runs the scripted demo in Xvfb
#   tools/run.sh --demo        the scripted demo even when there is a display
#   tools/run.sh --shot FILE   where the demo puts its screenshot
#                              (default build/demo/screenshot.png)
#   tools/run.sh --locale L    the tool (or the demo) in the locale L, as on
#                              a Windows of its language: en_US.UTF-8 gives
#                              the ANSI code page 1252, zh_CN.UTF-8 936
#                              (default ja_JP.UTF-8, code page 932)
#   tools/run.sh -v            every step's output as well (or KFF_VERBOSE=1);
#                              it is always in build/logs/run/STEP.log
#
# The demo: 5 stand-in pets run for 3 s at the 10 ms interval (slider 333), or
# as KFF_DEMO_PETS, KFF_DEMO_SPEED (slider 0-1000) and KFF_DEMO_SECONDS say.
#
# The stand-in pet, once built (build/win32/pet/kelopet.exe), is registered as
# the pet program, so Start launches it. Every Wine process and the Xvfb this
# script started are ended when it ends.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
. tools/steps.sh

usage() { echo "usage: tools/run.sh [-v] [--demo] [--shot FILE] [--locale LOCALE]" >&2; exit 2; }

demo=0
shot=$root/build/demo/screenshot.png
locale=
while [ $# -gt 0 ]; do
  case $1 in
    --demo) demo=1 ;;
    -v) export KFF_VERBOSE=1 ;;
    --shot) [ $# -ge 2 ] || usage; shot=$(realpath -m "$2"); shift ;;
    --locale) [ $# -ge 2 ] || usage; locale=$2; shift ;;
    *) usage ;;
  esac
  shift
done
[ -n "${DISPLAY:-}" ] || demo=1

steps=(deps win32 prefix)
[ $demo -eq 0 ] || steps+=(demo)
kff_steps_begin "${steps[@]}"
kff_step deps bash tools/install-deps.sh run
kff_step win32 kff_build_preset win32
. tools/wine/env.sh
kff_step prefix kff_wine_setup

# The pet program's folder, with the trailing backslash that the tool's path
# joining expects.
pet=$KFF_WIN32_DIR/pet/kelopet.exe
if [ -f "$pet" ]; then
  wine reg add 'HKCU\Software\Quorel\KELO' /v Path /d "$(kff_winpath "$(dirname "$pet")")\\" /f >/dev/null
fi

# The prefix is made in its own locale; the tool runs in the one asked for.
if [ -n "$locale" ]; then
  locale -a 2>/dev/null | grep -qix "${locale/UTF-8/utf8}" || echo "run: locale $locale is not generated" >&2
  export LANG=$locale LC_ALL=$locale
fi

if [ $demo -eq 0 ]; then
  wine "$KFF_WIN32_DIR/KeloFastForward.exe"
  exit 0
fi

# The scripted demo (tests/demo/demo.cpp, built as demo_run.exe): a run of 5
# pets for a few seconds that prints each pet's paints per second beside the
# ideal, with its verdict, and leaves a screenshot of the dialog with its
# pets, taken during the run.
demo_dir=$root/build/demo
rm -rf "$demo_dir"; mkdir -p "$demo_dir"
cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$demo_dir/"
app=$(kff_winpath "$demo_dir/KeloFastForward.exe")

demo_run() {
  kff_wine_screenshot "$shot" "$KFF_WIN32_DIR/drivers/demo_run.exe" "$app" "$(kff_winpath "$pet")" \
    --pets "${KFF_DEMO_PETS:-5}" --speed "${KFF_DEMO_SPEED:-333}" --seconds "${KFF_DEMO_SECONDS:-3}" \
    >"$demo_dir/demo.log"
}

rc=0
kff_step demo demo_run || rc=$?
echo
tr -d '\r' <"$demo_dir/demo.log"
[ -f "$shot" ] && echo "screenshot: $shot"
echo "the demo's log: ${demo_dir#"$root"/}/demo.log"
kff_summary || rc=1
exit $rc
