#!/bin/sh
# Stepping a model parameter of the compact-model kit: the junction's
# multiplier 1, 2, 4 behind 100 ohm gives each case the current
# m 1e-14 (exp(V / vt) - 1) that the series resistor carries; a Mextram
# parameter that decides an internal node cannot change on a made device,
# which one warning says while every case still runs. A Monte Carlo run
# varying the multiplier draws the same deviates as one varying IS of a
# classic diode with the same seed, so both give the same current in each
# case. A DC sweep over the multiplier follows the same law point by point.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/mult.cir <<'DECK'
kit junction stepped
V1 1 0 DC 0.6
R1 1 2 100
D1 2 0 JMOD
.MODEL JMOD D (LEVEL=4)
.STEP D JMOD(MULT) LIST 1 2 4
.DC V1 0.6 0.6 0.1
.OPTIONS NUMDGT=8
.PRINT DC V(2) I(D1)
.END
DECK
cat > "$d"/node.cir <<'DECK'
kit bipolar stepped
V1 1 0 DC 0.7
V2 2 0 DC 2
Q1 2 1 0 QM
.MODEL QM NPN (LEVEL=2)
.STEP NPN QM(RCBLI) LIST 0 10 20
.DC V1 0.7 0.7 0.1
.PRINT DC I(V2)
.END
DECK
cat > "$d"/sweep.cir <<'DECK'
kit junction swept
V1 1 0 DC 0.6
R1 1 2 100
D1 2 0 JMOD
.MODEL JMOD D (LEVEL=4)
.DC D JMOD(MULT) 1 3 1
.OPTIONS NUMDGT=8
.PRINT DC V(2) I(D1)
.END
DECK
for m in "LEVEL=4 MULT=1" "IS=1e-14"; do
  name=mc_$(echo "$m" | cut -c1-2)
  cat > "$d"/$name.cir <<DECK
junction monte carlo
V1 1 0 DC 0.6
R1 1 2 100
D1 2 0 JMOD
.MODEL JMOD D ($m DEV=40%)
.OPTIONS SD=3 NUMDGT=8
.DC V1 0.6 0.6 0.1
.MC 4 DC I(D1) YMAX SEED=9
.PRINT DC I(D1)
.END
DECK
done
printf 'mult.cir /D\nsweep.cir /D\nmc_LE.cir /D\nmc_IS.cir /D\n' > "$d"/b.txt
run_batch
rows "$d"/mult.DNO | awk '
  function off(a, b, tol) { e = a - b; if (e < 0) e = -e; return e > tol * (b < 0 ? -b : b) }
  BEGIN { vt = 1.380649e-23 * 300.15 / 1.602176634e-19; m[1] = 1; m[2] = 2; m[3] = 4 }
  { n++; i = m[n] * 1e-14 * (exp($2 / vt) - 1)
    if (off($3, i, 2e-3) || off($3, (0.6 - $2) / 100, 1e-4)) { print "case " n ": " $0 " (want I " i ")"; exit 1 }
    if (n > 1 && $3 < 1.3 * last) { print "case " n " did not follow the multiplier: " $0; exit 1 }
    last = $3 }
  END { if (n != 3) { print "cases: " n; exit 1 } }'
# The same junction law with the multiplier swept by the DC analysis: the
# first column is the multiplier itself.
rows "$d"/sweep.DNO | awk '
  function off(a, b, tol) { e = a - b; if (e < 0) e = -e; return e > tol * (b < 0 ? -b : b) }
  BEGIN { vt = 1.380649e-23 * 300.15 / 1.602176634e-19 }
  { n++; i = $1 * 1e-14 * (exp($2 / vt) - 1)
    if ($1 != n || off($3, i, 2e-3) || off($3, (0.6 - $2) / 100, 1e-4)) { print "sweep point " n ": " $0 " (want I " i ")"; exit 1 } }
  END { if (n != 3) { print "sweep points: " n; exit 1 } }'
rows "$d"/mc_LE.DNO > "$d"/kit.txt
rows "$d"/mc_IS.DNO > "$d"/classic.txt
paste "$d"/kit.txt "$d"/classic.txt | awk '
  { n++; e = ($2 - $4) / $4; if (e < 0) e = -e
    if (e > 1e-5) { print "Monte Carlo case " n ": " $0; exit 1 }
    if (n > 1 && $2 == last) { print "Monte Carlo case " n " did not vary: " $0; exit 1 }
    last = $2 }
  END { if (n != 4) { print "Monte Carlo cases: " n; exit 1 } }'
printf 'node.cir /D\n' > "$d"/b.txt
(cd "$d" && HOME="$d" "$program" @b.txt >/dev/null) || { cat "$d"/b.DOC; exit 1; }
w=$(grep -c "Warning Parameter 'RCBLI' of instance '.*' cannot be set to 1.000000e+01" "$d"/b.DOC || true)
[ "$w" = 1 ] || { echo "warnings: $w"; cat "$d"/b.DOC; exit 1; }
grep -q 'Decks failed *0' "$d"/b.DOC || { cat "$d"/b.DOC; exit 1; }
n=$(rows "$d"/node.DNO | wc -l)
[ "$n" = 3 ] || { echo "bipolar cases: $n"; cat "$d"/node.DNO; exit 1; }
