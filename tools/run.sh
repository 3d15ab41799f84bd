#!/usr/bin/env bash
# Runs KeloFastForward under Wine, setting up everything it needs first: the
# Debian packages, the win32 build and the project's Wine prefix.
#
#   tools/run.sh               with a display: opens the tool (close it to end)
#                              without one: runs the scripted demo in Xvfb
#   tools/run.sh --demo        the scripted demo even when there is a display
#   tools/run.sh --shot FILE   where the demo puts its screenshot
#                              (default build/demo/screenshot.png)
#
# The stand-in pet, once built (build/win32/pet/kelopet.exe), is registered as
# the pet program, so Start launches it. Every Wine process and the Xvfb this
# script started are ended when it ends.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

demo=0
shot=$root/build/demo/screenshot.png
while [ $# -gt 0 ]; do
  case $1 in
    --demo) demo=1 ;;
    --shot) shot=$(realpath -m "$2"); shift ;;
    *) echo "usage: tools/run.sh [--demo] [--shot FILE]" >&2; exit 2 ;;
  esac
  shift
done
[ -n "${DISPLAY:-}" ] || demo=1

bash tools/install-deps.sh
cmake --preset win32 >/dev/null
cmake --build --preset win32 -j8 >/dev/null

. tools/wine/env.sh
kff_wine_setup

# The pet program's folder, with the trailing backslash that the tool's path
# joining expects.
pet=$KFF_WIN32_DIR/pet/kelopet.exe
if [ -f "$pet" ]; then
  wine reg add 'HKCU\Software\Quorel\KELO' /v Path /d "$(kff_winpath "$(dirname "$pet")")\\" /f >/dev/null
fi

if [ $demo -eq 0 ]; then
  wine "$KFF_WIN32_DIR/KeloFastForward.exe"
  exit 0
fi

# The scripted demo: each step is a function; later steps go into the list.
demo_dir=$root/build/demo
rm -rf "$demo_dir"; mkdir -p "$demo_dir"
cp "$KFF_WIN32_DIR/KeloFastForward.exe" "$demo_dir/"
app=$(kff_winpath "$demo_dir/KeloFastForward.exe")

# Opens the dialog, photographs it and closes it.
demo_dialog() {
  local t0=${EPOCHREALTIME/./}
  kff_wine_screenshot "$shot" "$KFF_WIN32_DIR/drivers/check_dialog.exe" "$app" "$(kff_winpath "$pet")" \
    >"$demo_dir/dialog.log"
  local rc=$? ms=$(( (${EPOCHREALTIME/./} - t0) / 1000 ))
  echo "dialog: opened, photographed and closed in $ms ms (exit $rc); screenshot: $shot"
  return $rc
}

status=0
for step in demo_dialog; do
  "$step" || status=1
done
exit $status
