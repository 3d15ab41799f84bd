#!/usr/bin/env bash
# Installs the Debian packages a command needs:
#   tools/install-deps.sh run    the win32 build and the Wine run (tools/run.sh)
#   tools/install-deps.sh package  the win32 build and the zip (tools/package.sh)
#   tools/install-deps.sh test   all of those, plus the host suites, the
#                                release check and the benchmark plot
#                                (tools/test.sh, tools/bench.sh; default)
#   tools/install-deps.sh coverage  the host suites and the coverage map
#                                (tools/coverage.sh)
# Idempotent: does nothing when everything is already present.
set -euo pipefail

# What building the exe and running it under Wine takes; ImageMagick's
# import takes the demo's screenshot (tools/wine/env.sh).
run_packages=(
  cmake make
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386 xvfb imagemagick
  locales fonts-ipafont-gothic fonts-wine
)
# What making the release takes.
package_packages=(
  cmake make
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  zip
)
# What the host build with its test suite and benchmarks adds, and the
# release check's unpacking.
test_packages=(
  g++ googletest libgtest-dev
  python3 python3-matplotlib
  zip unzip
)
# What the coverage map takes: the host build (windres compiles its
# resources) with gcov's counters, gcov (package gcc) to read them, and
# python3 to write the map.
coverage_packages=(
  cmake make g++ gcc googletest libgtest-dev binutils-mingw-w64-i686
  python3
)

case ${1:-test} in
  run) packages=("${run_packages[@]}") ;;
  package) packages=("${package_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  coverage) packages=("${coverage_packages[@]}") ;;
  *) echo "usage: tools/install-deps.sh [run|package|test|coverage]" >&2; exit 2 ;;
esac

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  # Only Wine's 32-bit half needs the i386 architecture.
  if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo_cmd[@]}" dpkg --add-architecture i386
  fi
  "${sudo_cmd[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Making the zip and the coverage map run nothing under Wine.
case ${1:-test} in package | coverage) exit 0 ;; esac

# Wine needs the ja_JP.UTF-8 locale generated to run with code page 932,
# en_US.UTF-8 for the check that runs with code page 1252 and zh_CN.UTF-8
# for the one with code page 936.
wanted=()
for loc in ja_JP en_US zh_CN; do
  locale -a 2>/dev/null | grep -qi "^$loc\.utf-\?8\$" && continue
  if ! grep -q "^$loc.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
    echo "$loc.UTF-8 UTF-8" | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
  fi
  wanted+=("$loc")
done
if [ ${#wanted[@]} -gt 0 ]; then "${sudo_cmd[@]}" locale-gen; fi
