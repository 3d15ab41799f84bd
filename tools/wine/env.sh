# Sourced helpers for running the win32 build under Wine.
#
#   . tools/wine/env.sh
#   kff_wine_setup         # the prefix's lock, prefix (once), display, cleanup trap
#   kff_wine_screenshot OUT.png DRIVER.exe ARGS...   # a driver's window, photographed
#   kff_wine_end           # ends every Wine process of the prefix, and its server
#   kff_winpath PATH       # the Windows form of a Unix path
#   kff_codepage_locale N  # the locale whose ANSI code page is N
#
# Programs then run with plain `wine PROGRAM.exe ARGS...`, inside the prefix's
# virtual desktop.
#
# The prefix is the project's own (build/wine-prefix): 32-bit, Japanese locale
# so that the ANSI code page is 932, and a virtual desktop so that windows get
# captions without a window manager. Every process started here is ended by
# the EXIT trap: the prefix's wineserver and, if we started one, Xvfb. Ending
# the wineserver ends every Wine program of the prefix, so one command at a
# time holds a prefix: the lock file beside it (build/wine-prefix.lock) is
# taken with flock for the command's length, and a second command says who
# holds it and waits (KFF_WINE_WAIT=0: fails at once instead).

KFF_ROOT=${KFF_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
. "$KFF_ROOT/tools/time.sh"
KFF_WIN32_DIR=${KFF_WIN32_DIR:-$KFF_ROOT/build/win32}
KFF_DESKTOP_SIZE=${KFF_DESKTOP_SIZE:-1024x768}

export WINEPREFIX=${KFF_WINEPREFIX:-$KFF_ROOT/build/wine-prefix}
export WINEARCH=win32
export WINEDEBUG=${KFF_WINEDEBUG:--all}
# No Mono or Gecko install prompts, and no menu entries or file associations
# written into the user's desktop settings.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8

KFF_XVFB_PID=
KFF_PREFIX_LOCK_FD=
# The prefix the lock is for, and the shell that holds it: a subshell that
# inherits the lock's file (a long row in a prefix of its own) neither ends
# that prefix's Wine nor gives the lock up.
KFF_LOCKED_PREFIX=
KFF_PREFIX_LOCK_PID=

kff_log() { printf '[wine] %s\n' "$*" >&2; }

# Creates the prefix once. A prefix is complete when its stamp exists, so an
# interrupted creation is redone from scratch rather than half used.
kff_wine_prefix() {
  local stamp=$WINEPREFIX/.kff-ready
  [ -f "$stamp" ] && return 0
  if [ -d "$WINEPREFIX" ]; then
    # Only a prefix that we began to create is ours to throw away.
    if [ -f "$WINEPREFIX/.kff-creating" ] || [ -z "$(ls -A "$WINEPREFIX")" ]; then
      rm -rf "$WINEPREFIX"
    else
      kff_log "$WINEPREFIX exists but was not made here; remove it or set KFF_WINEPREFIX"
      return 1
    fi
  fi
  mkdir -p "$WINEPREFIX"
  touch "$WINEPREFIX/.kff-creating"
  local t0; t0=$(kff_now_ms)
  kff_log "creating prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || { kff_log "wineboot failed"; return 1; }
  # Wine reads its own fonts from the prefix only; Marlett draws the caption
  # buttons.
  cp /usr/share/wine/fonts/marlett.ttf "$WINEPREFIX/drive_c/windows/Fonts/" ||
    { kff_log "marlett.ttf missing (package fonts-wine)"; return 1; }
  local reg=$WINEPREFIX/kff-prefix.reg
  { printf '\xff\xfe'; sed "s/@DESKTOP_SIZE@/$KFF_DESKTOP_SIZE/" "$KFF_ROOT/tools/wine/prefix.reg" |
      sed 's/$/\r/' | iconv -f UTF-8 -t UTF-16LE; } >"$reg"
  wine regedit /S "$(kff_winpath "$reg")" >/dev/null 2>&1 || { kff_log "registry import failed"; return 1; }
  # The prefix is complete once the server has finished the set-up that
  # wineboot started and has written the registry out.
  wineserver -w
  rm -f "$WINEPREFIX/.kff-creating"
  touch "$stamp"
  kff_log "prefix ready in $(( $(kff_now_ms) - t0 )) ms"
}

# Takes the prefix's lock, waiting while another command holds it. The lock
# lives as long as the open file: it goes with this shell, or in the cleanup.
kff_wine_lock() {
  local file=$WINEPREFIX.lock
  KFF_LOCKED_PREFIX=$WINEPREFIX
  mkdir -p "$(dirname "$WINEPREFIX")"
  exec {KFF_PREFIX_LOCK_FD}<>"$file"
  if ! flock -n "$KFF_PREFIX_LOCK_FD"; then
    local holder
    holder=$(tr -dc 0-9 <"$file")
    if [ "${KFF_WINE_WAIT:-1}" = 0 ]; then
      kff_log "another run (pid ${holder:-?}) holds the Wine prefix $WINEPREFIX"
      return 1
    fi
    kff_log "another run (pid ${holder:-?}) holds the Wine prefix $WINEPREFIX; waiting for it to end"
    flock "$KFF_PREFIX_LOCK_FD" || return 1
  fi
  echo $$ >"$file"
  KFF_PREFIX_LOCK_PID=$BASHPID
}

# Starts Xvfb on a free display when there is none, or always when
# KFF_PRIVATE_DISPLAY=1 (the checks: nothing shows on the user's screen).
kff_wine_display() {
  [ -n "${DISPLAY:-}" ] && [ "${KFF_PRIVATE_DISPLAY:-0}" != 1 ] && return 0
  # Xvfb picks a free display itself and writes its number to the file.
  local numfile n i
  numfile=$(mktemp)
  # Without the lock's file: a server left behind must not hold the prefix.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 {KFF_PREFIX_LOCK_FD}>&- &
  KFF_XVFB_PID=$!
  for i in $(seq 100); do
    n=$(tr -dc 0-9 <"$numfile")
    [ -n "$n" ] && break
    kill -0 "$KFF_XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  rm -f "$numfile"
  if [ -z "$n" ]; then
    kff_log "Xvfb did not start"
    return 1
  fi
  export DISPLAY=":$n"
}

# Ends every Wine program of the prefix ($WINEPREFIX) and waits until its
# wineserver has gone, so that the next program starts a fresh one and the
# prefix's files are written out.
kff_wine_end() {
  wineserver -k >/dev/null 2>&1
  wineserver -w >/dev/null 2>&1
  return 0
}

# Ends what we started: the prefix's wineserver (and with it every Wine
# process of the prefix), then our Xvfb, and gives the prefix up. The unlock
# also frees the lock for a process that inherited its file.
kff_wine_cleanup() {
  local holder=0
  [ -n "$KFF_PREFIX_LOCK_PID" ] && [ "$KFF_PREFIX_LOCK_PID" = "$BASHPID" ] && holder=1
  # A command that waited for the lock or gave up on it leaves the holder's
  # Wine alone; a prefix apart from the locked one is its user's to end.
  if [ $holder = 1 ] || [ "$WINEPREFIX" != "$KFF_LOCKED_PREFIX" ]; then
    kff_wine_end
  fi
  if [ -n "$KFF_XVFB_PID" ]; then
    kill "$KFF_XVFB_PID" 2>/dev/null || true
    wait "$KFF_XVFB_PID" 2>/dev/null || true
    KFF_XVFB_PID=
  fi
  if [ $holder = 1 ]; then
    flock -u "$KFF_PREFIX_LOCK_FD" 2>/dev/null || true
    exec {KFF_PREFIX_LOCK_FD}>&-
    KFF_PREFIX_LOCK_FD= KFF_PREFIX_LOCK_PID=
  fi
}

kff_wine_setup() {
  trap kff_wine_cleanup EXIT
  trap 'exit 130' INT TERM
  kff_wine_lock && kff_wine_display && kff_wine_prefix
}

# Runs a driver with --hold and takes a picture of the window it reports:
#   kff_wine_screenshot OUT.png DRIVER.exe ARGS...
# The driver writes ready.txt ("x y width height" of the window) into a
# scratch folder and waits for "release" there; the picture is cut from the
# X root window, where the virtual desktop sits at 0,0 (no window manager
# moves it). Returns the driver's exit code.
kff_wine_screenshot() {
  local out=$1; shift
  local hold=$KFF_ROOT/build/wine-shot
  rm -rf "$hold"; mkdir -p "$hold" "$(dirname "$out")"
  wine "$@" --hold "$(kff_winpath "$hold")" &
  local pid=$! i x y w h
  for i in $(seq 300); do
    [ -f "$hold/ready.txt" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -f "$hold/ready.txt" ]; then
    read -r x y w h <"$hold/ready.txt"
    if import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out"; then
      kff_log "screenshot $out (${w}x${h})"
    else
      kff_log "screenshot failed"
    fi
  else
    kff_log "the driver never reported a window to photograph"
  fi
  touch "$hold/release"
  wait "$pid"
}

# The locale in which Wine's ANSI code page is N: 932 (the prefix's own),
# 1252 or 936; empty for another.
kff_codepage_locale() {
  case $1 in
    932) echo ja_JP.UTF-8 ;;
    1252) echo en_US.UTF-8 ;;
    936) echo zh_CN.UTF-8 ;;
  esac
}

# The Windows form of a Unix path, through the prefix's Z: drive (all of /).
kff_winpath() {
  local p
  p=$(realpath -m "$1")
  printf 'Z:%s' "${p//\//\\}"
}
