#!/bin/sh
# Pictures of an AutoRun batch run by the desktop program ("ov11 @file"),
# painted by hidden windows on the offscreen platform: "/IC" writes the
# schematic page, "/IA" the analysis plot after the run, each in the format
# of its extension. The files are decoded and looked at: the page shows its
# parts (dark red) and wires (green), the same pixels in the PNG and in the
# WMF's bitmap; the plot is the window's 800 x 600 with the two curves, the
# capacitor's voltage rising. A section or page name the file or the
# analysis does not have is reported and writes nothing; an extension no
# writer knows is a failed write, and the run counts with errors.
program=$(readlink -f "$1")
examples=$(readlink -f "$2")
pixels="$(dirname "$(readlink -f "$0")")/picture_pixels.py"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
. "$(dirname "$0")/batch_expect.sh"
fail() { echo "$*"; failures=$((failures + 1)); }

run() {
  name="$1"; shift
  printf '%s\n' "$@" > "$d/$name.txt"
  (cd "$d" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$d" timeout 60 "$program" @"$d/$name.txt" \
     > "$d/$name.out" 2>&1)
}
count() { awk -v c="$2" '$1 == c { print $2 }' "$1"; }

cp "$examples/rc_lowpass_schematic.cir" "$d/page.cir"
run good 'page.cir /T /IC OUTPUT="page.png" /IC OUTPUT="page.wmf" /IA OUTPUT="plot.png" /IA PAGE="main" OUTPUT="plot.emf"'
rc=$?
[ $rc -eq 0 ] || fail "good: exit code $rc"
grep -q 'Total runs with Error/Warnings 0' "$d/good.DOC" || { fail "good: the run has errors"; cat "$d/good.DOC"; }
if grep -q '^Error' "$d/good.DOC"; then fail "good: errors in the report"; grep '^Error' "$d/good.DOC"; fi
for f in page.png page.wmf plot.png plot.emf; do [ -s "$d/$f" ] || fail "good: $f was not written"; done
# Each file was written through a temporary file: none of those is left.
left=$(ls "$d" | grep -vx -e 'good\..*' -e 'page\.\(cir\|TNO\|png\|wmf\)' -e 'plot\.\(png\|emf\)')
[ -z "$left" ] || fail "good: files left beside the pictures: $left"

if [ -s "$d/page.png" ] && [ -s "$d/page.wmf" ]; then
  python3 "$pixels" png "$d/page.png" > "$d/page.png.txt" || fail "page.png does not decode"
  python3 "$pixels" wmf "$d/page.wmf" > "$d/page.wmf.txt" || fail "page.wmf does not decode"
  size=$(head -1 "$d/page.png.txt")
  set -- $(head -1 "$d/page.wmf.txt")
  [ "$1 $2" = "$size" ] || fail "page.wmf: box $1 x $2, the page is $size"
  [ "$3" = 96 ] || fail "page.wmf: $3 units per inch, not the screen's 96"
  set -- $size
  { [ "$1" -ge 150 ] && [ "$1" -le 400 ] && [ "$2" -ge 80 ] && [ "$2" -le 300 ]; } ||
    fail "page.png: $1 x $2 is not the used area of the page"
  parts=$(count "$d/page.png.txt" 128,0,0); wires=$(count "$d/page.png.txt" 0,128,0)
  # Lines of the parts' shapes, not their frames filled in.
  { [ "${parts:-0}" -gt 300 ] && [ "${parts:-0}" -lt 1500 ]; } ||
    fail "page.png: parts not drawn from their shapes (${parts:-0} pixels)"
  [ "${wires:-0}" -gt 150 ] || fail "page.png: wires missing (${wires:-0} pixels)"
  [ "$(count "$d/page.wmf.txt" 128,0,0)" = "$parts" ] || fail "page.wmf holds another picture than page.png"
  [ "$(tail -n +2 "$d/page.png.txt" | awk '$1 != "255,255,255" && $1 != "128,0,0" && $1 != "0,128,0"' | wc -l)" -gt 3 ] ||
    fail "page.png: no text"
fi
if [ -s "$d/plot.png" ]; then
  python3 "$pixels" png "$d/plot.png" > "$d/plot.png.txt" || fail "plot.png does not decode"
  [ "$(head -1 "$d/plot.png.txt")" = "800 600" ] || fail "plot.png: $(head -1 "$d/plot.png.txt"), not 800 600"
  for curve in 0,0,255 255,0,0; do
    n=$(count "$d/plot.png.txt" $curve)
    [ "${n:-0}" -gt 500 ] || fail "plot.png: the curve in $curve is missing (${n:-0} pixels)"
  done
  # V(OUT) charges: in the right half it lies far above where it starts.
  set -- $(python3 "$pixels" rise "$d/plot.png" 0,0,255)
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(b > 0 && a - b > 100) }' || fail "plot.png: V(OUT) does not rise ($1 $2)"
fi
if [ -s "$d/plot.emf" ]; then
  [ "$(python3 "$pixels" emf "$d/plot.emf")" = "800 600" ] || fail "plot.emf: not the 800 x 600 plot"
fi

run names 'page.cir /T /IC PAGE="Nope" OUTPUT="np.png"' 'page.cir /T /IC SECTION="Nope" OUTPUT="ns.png"' \
  'page.cir /T /IA PAGE="Zed" OUTPUT="pz.png"'
for pattern in "Error no such page name 'Nope' found in section '' of file '.*/page.cir'\\." \
               "Error no such section name 'Nope' in file '.*/page.cir'\\." \
               "Error no such page name 'Zed' in analysis"; do
  grep -Eq "$pattern" "$d/names.DOC" || { fail "names: the report lacks /$pattern/"; cat "$d/names.DOC"; }
done
for f in np.png ns.png pz.png; do [ -e "$d/$f" ] && fail "names: $f was written"; done

run unknown 'page.cir /T /IA OUTPUT="plot.xyz"'
expect_refused unknown $? "$d/unknown.DOC" "Failed to write file '.*/plot.xyz'"
[ -e "$d/plot.xyz" ] && fail "unknown: plot.xyz was written"
exit $failures
