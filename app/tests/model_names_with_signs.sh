#!/bin/sh
# Component makers' libraries name models with "-" and "/" (OA90-G,
# BF545A/PLP). A diode, a JFET and a MOSFET whose models are named so reach
# their .MODEL statements and give the operating point ngspice gives for the
# same models under plain names: V(2) 0.3140465, V(4) 0.9870379 and V(6)
# 0.2279981 V.
program="$1"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/signs.cir <<'DECK'
models named with - and /
V1 1 0 DC 1
R1 1 2 1k
D1 2 0 OA90-G
.model OA90-G D(Is=54.12u N=4.209 Rs=42.72)
VD 3 0 DC 5
RD 3 4 1k
J1 4 0 0 BF545A/PLP
.model BF545A/PLP NJF(VTO=-1.5 BETA=2m LAMBDA=0.01)
VDD 5 0 DC 5
RM 5 6 10k
M1 6 5 0 0 N-CH/1 L=1U W=10U
.model N-CH/1 NMOS(LEVEL=1 VTO=0.7 KP=50u)
.TRAN 1u 2u
.PRINT TRAN V(2) V(4) V(6)
.END
DECK
echo "signs.cir /T" > "$d"/runs.txt
(cd "$d" && HOME="$d" XDG_DATA_HOME= "$program" @runs.txt >/dev/null) || { cat "$d"/runs.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/runs.DOC || { cat "$d"/runs.DOC; exit 1; }
awk 'BEGIN { split("0.3140465 0.9870379 0.2279981", want, " ") }
     /^Waveform Values/ { on = 1; next }
     on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ {
       for (k = 1; k <= 3; k++) {
         got = $(k + 1); rel = (got - want[k]) / want[k]; if (rel < 0) rel = -rel
         if (rel > 1e-3) { printf "column %d: %s, expected %s\n", k, got, want[k]; bad = 1 }
       }
       rows = 1; exit
     }
     END { if (!rows) print "no waveform row"; exit bad || !rows }' "$d"/signs.TNO || { cat "$d"/signs.TNO; exit 1; }
echo "models named with - and /: all three found, operating point as expected"
