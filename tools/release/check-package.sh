#!/usr/bin/env bash
# The release check: makes the zip twice, from this tree and from a copy of
# it at another path, and checks what a user gets.
#
#   tools/release/check-package.sh
#
#   1. the two zips are the same bytes (no date, path or order in them);
#   2. the zip holds KeloFastForward.exe, readme.txt and LICENSE, in that
#      order, and nothing else;
#   3. readme.txt decodes as code page 932, every line ends with CRLF, no
#      line is wider than 80 columns (in Shift-JIS a character's bytes are
#      its width), and it names the version;
#   4. under Wine, the exe unpacked into a folder with a Japanese name starts,
#      runs the stand-in pets through Start and Stop, closes, and leaves its
#      settings file beside it; its version resource gives the source's
#      version (build/win32/release/run_unpacked.exe, from run_unpacked.cpp).
#
# Needs the win32 build (the stand-in pet and the driver). Prints FAIL: for
# each mismatch and exits non-zero if any. Scratch: build/release-check/.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
cd "$root"
work=$root/build/release-check
failed=0
fail() { echo "FAIL: $*"; failed=1; }

version=$(bash tools/package.sh --version) || exit 1
zipname=KeloFastForward-$version.zip
rm -rf "$work"; mkdir -p "$work"

# 1. Two trees at two paths of different lengths, each packaged afresh.
copy=$work/another/path/to/the/tree
mkdir -p "$copy"
tar -C "$root" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$copy" -xf -
# package TREE OUT: the zip of TREE into OUT; what it printed when it failed.
package() {
  bash "$1/tools/package.sh" --out "$2" >"$2.log" 2>&1 || { cat "$2.log"; fail "tools/package.sh failed in $1"; }
}
package "$root" "$work/here"
package "$copy" "$work/there"
zip=$work/here/$zipname
[ -f "$zip" ] || { fail "no $zipname"; exit 1; }
if cmp -s "$zip" "$work/there/$zipname"; then
  echo "two packages from two paths: identical ($(stat -c %s "$zip") bytes)"
else
  fail "the zips from $root and from $copy differ"
  cmp -l "$zip" "$work/there/$zipname" | head -5
fi

# 2. The listing.
listing=$(unzip -Z1 "$zip" | tr '\n' ' ')
[ "$listing" = "KeloFastForward.exe readme.txt LICENSE " ] ||
  fail "the zip holds: $listing; expected: KeloFastForward.exe readme.txt LICENSE"
unzip -l "$zip"

# 3. The readme as the user's editor sees it. The folder's name is Japanese
#    (UTF-8 here, code page 932 for the tool under Wine).
unpacked=$work/展開テスト
mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked" || fail "the zip does not unpack"
readme=$unpacked/readme.txt
iconv -f CP932 -t UTF-8 "$readme" >/dev/null 2>&1 || fail "readme.txt does not decode as code page 932"
lines=$(tr -cd '\n' <"$readme" | wc -c)
crs=$(tr -cd '\r' <"$readme" | wc -c)
bare=$(LC_ALL=C grep -c -v $'\r$' "$readme")
[ "$bare" -eq 0 ] && [ "$crs" -eq "$lines" ] && [ "$(tail -c 1 "$readme" | od -An -c | tr -d ' ')" = '\n' ] ||
  fail "readme.txt: not every line ends with CRLF ($lines LF, $crs CR, $bare lines without CR)"
wide=$(LC_ALL=C awk '{ sub(/\r$/, "") } length($0) > 80 { printf " %d", NR }' "$readme")
[ -z "$wide" ] || fail "readme.txt: lines wider than 80 columns:$wide"
LC_ALL=C grep -q "Ver $version" "$readme" || fail "readme.txt does not name Ver $version"
echo "readme.txt: $lines lines, code page 932, CRLF, at most 80 columns"

# 4. The exe from the zip under Wine.
driver=$root/build/win32/release/run_unpacked.exe
pet=$root/build/win32/pet/kelopet.exe
[ -f "$driver" ] && [ -f "$pet" ] || { fail "build the win32 preset first ($driver, $pet)"; exit 1; }
KFF_PRIVATE_DISPLAY=1
. tools/wine/env.sh
kff_wine_setup || exit 1
# The driver prints the version's texts as code page 932.
timeout 120 wine "$driver" "$(kff_winpath "$unpacked/KeloFastForward.exe")" "$(kff_winpath "$pet")" "$version" \
  2>/dev/null | tr -d '\r' | iconv -f CP932 -t UTF-8 || failed=1
kff_wine_end
[ -f "$unpacked/KeloFastForward.dat" ] || fail "no KeloFastForward.dat beside the unpacked exe"

[ $failed -eq 0 ] && echo "release check passed" || echo "release check FAILED"
exit $failed
