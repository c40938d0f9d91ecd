#!/bin/sh
# A lossy line between a source resistor and a high-valued load starts the
# transient from its operating point: with a constant source nothing moves,
# so every printed point holds the DC values (the line's series resistance
# R*LEN = 199.2 ohm against 1k and 1MEG), the first one included.
set -e
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/line.cir <<'DECK'
Lossy line at rest
V1 1 0 DC 5
R1 1 2 1k
T1 2 0 3 0 LL
R3 3 0 1MEG
.model LL TRN R=12.45 G=0 L=8.972e-9 C=0.468e-12 LEN=16
.tran 0.1n 2n
.print tran V(2) V(3)
.end
DECK
echo 'line.cir /T' > "$d"/runs.txt
HOME="$d" "$program" @"$d"/runs.txt >/dev/null
grep -q 'Total runs with Error/Warnings 0' "$d"/runs.DOC || { cat "$d"/runs.DOC; exit 1; }
awk '/^Waveform Values/ { table = 1; next }
     table && $1 ~ /^[0-9.]+E/ && NF == 3 {
       n++
       if ($2 != "4.99501E00" || $3 != "4.99401E00") { print "T=" $1 ": " $2 " " $3; bad = 1 }
     }
     END { if (n != 21) { print n " of 21 points"; exit 1 } exit bad }' "$d"/line.TNO
