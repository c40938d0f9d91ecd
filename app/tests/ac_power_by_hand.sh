#!/bin/sh
# Complex power in an AC run, against hand values: a 2 V source drives 1k
# and 1u in series, a 1 mA current source drives 2k, and a VCVS of gain 2
# copies that node's 2 V twice over onto 1k. Peak phasors, so a resistor
# dissipates 1/2 |I|^2 R: PD(R1) = 2 / |1k + 1 / (j w 1u)|^2 x 1k,
# PD(R2) = 1e-3, PD(R4) = 8e-3 with |I(E1)| = 4 mA; each source generates
# what its resistor dissipates, the circuit's totals PGT = PDT = the sum,
# and a capacitor stores no real power (PST and PS(C1) have real part 0).
# A printed complex value is its magnitude: the real parts are asked with
# RE(); PST itself is the capacitor's reactive power 1/2 |I|^2 / (w C).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/power.cir <<'DECK'
complex power of sources, resistors and a capacitor
V1 1 0 AC 2
R1 1 2 1k
C1 2 0 1u
I2 0 3 AC 1m
R2 3 0 2k
E1 4 0 3 0 2
R4 4 0 1k
.AC DEC 1 100 1k
.OPTIONS NUMDGT=8
.PRINT AC PD(R1) RE(PG(V1)) PD(R2) PG(I2) RE(PGT) PDT RE(PST) RE(PS(C1)) PG(E1) PD(R4) IM(E1) PST
.END
DECK
printf 'power.cir /A\n' > "$d"/b.txt
run_batch
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$d"/power.ANO | awk '
  function off(a, b) { e = a - b; if (e < 0) e = -e; return e > 1e-7 * (b < 0 ? -b : b) + 1e-15 }
  { n++; pi = 4 * atan2(1, 1); x = 1 / (2 * pi * $1 * 1e-6); p1 = 2 / (1e6 + x * x) * 1e3; p2 = 1e-3; p4 = 8e-3
    if (off($2, p1) || off($3, p1) || off($4, p2) || off($5, p2) || off($6, p1 + p2 + p4) ||
        off($7, p1 + p2 + p4) || off($8, 0) || off($9, 0) || off($10, p4) || off($11, p4) || off($12, 4e-3) || off($13, p1 / 1e3 * x)) {
      print "AC power row " n ": " $0 " (want " p1 ", " p2 ")"; exit 1 } }
  END { if (n != 2) { print "AC power rows: " n; exit 1 } }'
