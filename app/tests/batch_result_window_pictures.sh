#!/bin/sh
# Result-window pictures of an AutoRun batch run by the desktop program
# ("ov11 @file"): after the run the circuit's saved FFT, performance and 3D
# windows (a run stepping R1) and its Monte Carlo histogram (five runs) are
# made again, computed from the run and painted by hidden windows. Each
# file decodes and shows its window's content: the FFT and performance
# curves in their saved colours (the rise time grows with R1), the 3D
# surface's colours, the histogram's bars. A window is found by its whole
# title or by the text after its ':'; a name no window has is reported and
# writes nothing. The batch program, without windows, writes none of them
# and says so (batch_pictures.sh).
program=$(readlink -f "$1")
examples=$(readlink -f "$2")
pixels="$(dirname "$(readlink -f "$0")")/picture_pixels.py"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
failures=0
fail() { echo "$*"; failures=$((failures + 1)); }
count() { awk -v c="$2" '$1 == c { print $2 }' "$1"; }

python3 - "$examples/rc_lowpass_schematic.cir" "$d" <<'PY'
import sys
text = open(sys.argv[1], 'rb').read().decode('latin-1')
nl = '\r\n'
def section(name, *lines):
    return nl + '[' + name + ']' + nl + nl.join(lines) + nl
rise = 'PMExpression=Rise_Time(V(OUT),1,1,0.8,1.1)'
stepped = text + section('Stepping', 'Analysis=Transient', 'Index=1', 'Status=On', 'Parameter Type=Component',
                         'Name=R1', 'Param=Value', 'From=500', 'To=2k', 'Value=500') \
    + section('FFT', 'Analysis=Transient', 'FFT_NPts=1024') \
    + section('FFT WaveForm', 'Expression=V(OUT)', 'What=Mag', 'PlotNum=1', 'Line Color=#00FF00') \
    + section('Performance', 'Analysis=Transient') \
    + section('Performance WaveForm', rise, 'PlotNum=1', 'Line Color=#FF0000') \
    + section('Graph 3D', 'Analysis=Transient', 'Expression=V(OUT)', 'SteppingCase 0=All', 'XRot=30', 'YRot=30',
              'ZRot=0', 'Color=1', 'Axes=On', 'Scales=On', 'Grid=On')
open(sys.argv[2] + '/stepped.cir', 'wb').write(stepped.encode('latin-1'))
off = '[Monte Carlo Options]' + nl + 'Analysis=Transient' + nl + 'Status=Off' + nl
assert off in text and 'Number of Runs' + nl in text
mc = text.replace(off, off.replace('Status=Off', 'Status=On')).replace('Number of Runs' + nl, 'Number of Runs=5' + nl, 1)
mc += section('Monte Carlo', 'Analysis=Transient', rise)
open(sys.argv[2] + '/mc.cir', 'wb').write(mc.encode('latin-1'))
PY

cat > "$d/runs.txt" <<'LINES'
stepped.cir /T /IF OUTPUT="fft.png" /IP OUTPUT="perf.png" /I3 WINDOW="V(OUT) vs T vs R1" OUTPUT="g3d.png" /IF WINDOW="Fourier:Harm(V(OUT))" OUTPUT="fft.wmf" /IP WINDOW="Nope" OUTPUT="nope.png"
mc.cir /T /IH OUTPUT="mc.png" /IH OUTPUT="mc.emf"
LINES
(cd "$d" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$d" timeout 60 "$program" @"$d/runs.txt" \
   > "$d/runs.out" 2>&1)
rc=$?
[ $rc -eq 0 ] || fail "exit code $rc"
grep -q 'Total runs with Error/Warnings 0' "$d/runs.DOC" || { fail "the runs have errors"; cat "$d/runs.DOC"; }
grep -q "^Did not find graph 'Nope'" "$d/runs.DOC" || { fail "the missing window is not reported"; cat "$d/runs.DOC"; }
[ "$(grep -c '^Did not find graph' "$d/runs.DOC")" -eq 1 ] || { fail "a saved window was not found"; cat "$d/runs.DOC"; }
[ -e "$d/nope.png" ] && fail "nope.png was written"
for f in fft.png fft.wmf perf.png g3d.png mc.png mc.emf; do
  if [ -s "$d/$f" ]; then
    python3 "$pixels" "${f##*.}" "$d/$f" > "$d/$f.txt" || fail "$f does not decode"
    [ "$(head -1 "$d/$f.txt" | cut -d' ' -f1-2)" = "800 600" ] || fail "$f: $(head -1 "$d/$f.txt"), not 800 600"
  else
    fail "$f was not written"
  fi
done

# The curves in their saved colours; the FFT's metafile holds the same picture.
fft=$(count "$d/fft.png.txt" 0,255,0)
[ "${fft:-0}" -gt 300 ] || fail "fft.png: the spectrum is missing (${fft:-0} pixels)"
[ "$(count "$d/fft.wmf.txt" 0,255,0)" = "$fft" ] || fail "fft.wmf holds another picture than fft.png"
[ "$(head -1 "$d/fft.wmf.txt" | cut -d' ' -f3)" = 1000 ] || fail "fft.wmf: not 1000 units per inch"
perf=$(count "$d/perf.png.txt" 255,0,0)
[ "${perf:-0}" -gt 300 ] || fail "perf.png: the rise-time curve is missing (${perf:-0} pixels)"
if [ -s "$d/perf.png" ]; then
  set -- $(python3 "$pixels" rise "$d/perf.png" 255,0,0)
  awk -v a="$1" -v b="$2" 'BEGIN { exit !(b > 0 && a - b > 50) }' || fail "perf.png: the rise time does not grow ($1 $2)"
fi
# The surface: a large part of the window is no longer the white
# background, and its most common colours are the colour scheme's strong
# shades (the texts are blue, the grid grey).
white=$(count "$d/g3d.png.txt" 255,255,255)
[ "${white:-480000}" -lt 420000 ] || fail "g3d.png: the surface is missing (${white:-0} white pixels)"
shades=$(tail -n +2 "$d/g3d.png.txt" | awk '{ split($1, c, ","); hi = c[1] + 0; lo = hi
  for (i = 2; i <= 3; i++) { if (c[i] + 0 > hi) hi = c[i] + 0; if (c[i] + 0 < lo) lo = c[i] + 0 }
  if (hi - lo >= 128 && c[1] + c[2] > 0) n++ } END { print n + 0 }')
[ "$shades" -ge 5 ] || fail "g3d.png: the surface is not in its colour scheme ($shades shades)"
# The five runs' rise times are one bar.
bars=$(count "$d/mc.png.txt" 64,128,192)
[ "${bars:-0}" -gt 5000 ] || fail "mc.png: the bar is missing (${bars:-0} pixels)"
exit $failures
