#!/bin/sh
# An AC sweep whose response underflows past 1 GHz (a Laplace source of
# 1e-280/s^2) meets the floating-point guard at 10 GHz: the run fails with
# the guard's message naming the frequency and the point, and the points
# solved before it stay in the numeric output.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
printf 'underflow\nV1 1 0 DC 0 AC 1\nR1 1 2 1k\nE1 3 0 LAPLACE {V(2)} = {1e-280/(s*s)}\nR3 3 0 1k\nC1 2 0 1p\n.AC DEC 1 1 1e20\n.PRINT AC VM(3)\n.END\n' \
  > "$d"/u.cir
echo 'u.cir /A' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) && { echo "the batch did not fail"; exit 1; }
grep -q '^Error Floating-point underflow or system fault. The AC sweep stopped at F=1e+10 Hz (point 11)' "$d"/b.DOC ||
  { cat "$d"/b.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 1' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
# 1 Hz and 1 GHz were solved: |V(3)| = 1e-280/(2 pi f)^2 / (1 + j 2 pi f 1n).
grep -Eq '^ +1\.00000E00 +2\.53303E-282$' "$d"/u.ANO || { cat "$d"/u.ANO; exit 1; }
grep -Eq '^ +1\.00000E09 +3\.98133E-301$' "$d"/u.ANO || { cat "$d"/u.ANO; exit 1; }
# Only the ten solved rows: none repeats 1 GHz up to the sweep's end.
[ "$(awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^[0-9]\.[0-9]+E/' "$d"/u.ANO | wc -l)" -eq 10 ] ||
  { cat "$d"/u.ANO; exit 1; }
