#!/bin/sh
# An RC ladder of 2,000 sections (10 ohm, 1 pF) swept over 1, 3.16 and
# 10 GHz: at 10 GHz the voltages far down the ladder leave the double range
# and the guard stops the sweep. The stop names the frequency, the point
# and the first node whose voltage underflowed, and the table holds the two
# solved rows only (it printed the last one again up to the sweep's end).
# References, from the ladder's recurrence in 50-digit arithmetic:
# |V(N2000)| = 8.10792e-155 at 1 GHz and 1.76101e-276 at 3.16228 GHz; at
# 10 GHz V(N1228) = -7.097e-307 - j 2.080e-308 is the first voltage with a
# part below the smallest normal double.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
awk 'BEGIN {
  print "rc ladder"; print "V1 N0 0 DC 0 AC 1"
  for (i = 1; i <= 2000; i++) { print "R" i " N" i - 1 " N" i " 10"; print "C" i " N" i " 0 1p" }
  print ".AC DEC 2 1G 10G"; print ".PRINT AC VM(N2000)"; print ".END" }' > "$d"/ladder.cir
echo 'ladder.cir /A' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) && { echo "the batch did not fail"; exit 1; }
grep -q '^Error Floating-point underflow or system fault. The AC sweep stopped at F=1e+10 Hz (point 3) at V(N1228); the points before it are kept.' "$d"/b.DOC ||
  { cat "$d"/b.DOC; exit 1; }
rows=$(awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^[0-9]\.[0-9]+E/ { print $1, $2 }' "$d"/ladder.ANO)
expected='1.00000E09 8.10792E-155
3.16228E09 1.76101E-276'
[ "$rows" = "$expected" ] || { echo "rows:"; echo "$rows"; exit 1; }
