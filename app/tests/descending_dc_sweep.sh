#!/bin/sh
# A .DC sweep written falling (5 to -0.5 by -0.1) through a 1k resistor into
# a diode, against the same sweep written rising:
# - its rows are printed from the low end up (56 rows, -0.5 to 5) and each
#   matches the rising sweep's row at that value (within the solution's
#   relative tolerance, 1e-3: the two sweeps start each point's Newton
#   iteration from different neighbours); at V1 = -0.5 the diode is
#   off (V(A) = -0.5, I(D1) a leakage below 1 nA), where a row extrapolated
#   along the far end of the sweep shows a forward current;
# - the last value swept is the stop value itself: MIN(V(IN)) + 0.5 is 0,
#   and a falling second source's last branch is titled V2=0 (0.3 - 3 x 0.1
#   is -2.8e-17);
# - AVG and RMS of the swept value over the sweep, and over a window
#   FROM=3 TO=1, are those of the rising sweep: the mean of x over 4 .. 0 is
#   2, over 3 .. 1 also 2, its RMS over 4 .. 0 sqrt(16/3) (the trapezoids of
#   x^2 add h^2 (b - a) / 6 to the integral: 2.30976 at h = 0.1).
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
cat > "$d"/down.cir <<'DECK'
A falling sweep of a diode load
V1 IN 0 DC 0
R1 IN A 1k
D1 A 0 DMOD
.MODEL DMOD D(IS=1e-14)
.DC V1 5 -0.5 -0.1
.PRINT DC V(A) I(D1)
.MEAS DC LO MIN V(IN)
.MEAS DC OFF PARAM='LO+0.5'
.END
DECK
sed 's/5 -0.5 -0.1/-0.5 5 0.1/; s/falling/rising/' "$d"/down.cir > "$d"/up.cir
cat > "$d"/avg_down.cir <<'DECK'
Averages over a falling sweep
V1 IN 0 DC 0
R1 IN 0 1k
.DC V1 4 0 -0.1
.MEAS DC AV AVG V(IN)
.MEAS DC RM RMS V(IN)
.MEAS DC AW AVG V(IN) FROM=3 TO=1
.END
DECK
sed 's/4 0 -0.1/0 4 0.1/; s/FROM=3 TO=1/FROM=1 TO=3/; s/falling/rising/' "$d"/avg_down.cir > "$d"/avg_up.cir
cat > "$d"/nested.cir <<'DECK'
A falling second source
V1 A 0 DC 0
V2 B 0 DC 0
R1 A B 1k
.DC V1 1 0 -0.5 V2 0.3 0 -0.1
.PRINT DC I(R1)
.END
DECK
printf 'down.cir /D\nup.cir /D\navg_down.cir /D\navg_up.cir /D\nnested.cir /D\n' > "$d"/b.txt
run_batch
rows "$d"/up.DNO > "$d"/up.txt
rows "$d"/down.DNO | awk '
  NR == FNR { x[FNR] = $1; a[FNR] = $2; i[FNR] = $3; n = FNR; next }
  function off(p, q, floor) { e = p - q; if (e < 0) e = -e; return e > 1e-3 * (q < 0 ? -q : q) + floor }
  { m++
    if (off($1, x[m], 1e-12) || off($2, a[m], 1e-6) || off($3, i[m], 1e-12)) { print "falling row " m ": " $0 " rising: " x[m], a[m], i[m]; bad = 1; exit 1 }
    if (m == 1 && ($1 != -0.5 || off($2, -0.5, 0) || $3 > 0 || $3 < -1e-9)) { print "diode not off at -0.5: " $0; bad = 1; exit 1 } }
  END { if (bad) exit 1
        if (m != 56 || m != n || x[1] != -0.5 || x[n] != 5) { print "falling rows: " m " (rising " n ")"; exit 1 } }' "$d"/up.txt -
grep -q '^OFF  *0.00000E+000' "$d"/down.DNO || { echo "the sweep ends short of its stop value:"; grep -A4 '^.Measure' "$d"/down.DNO; exit 1; }
grep -q '^\*\*\* *V2=0 *\*\*\*$' "$d"/nested.DNO || { echo "the second source ends short of 0:"; grep '^\*\*\* ' "$d"/nested.DNO; exit 1; }
for f in avg_down avg_up; do
  awk -v f="$f" 'function off(p, q) { e = p - q; if (e < 0) e = -e; return e > 1e-5 * q }
    $1 == "AV" { seen++; if (off($2, 2)) bad = bad " AV " $2 }
    $1 == "AW" { seen++; if (off($2, 2)) bad = bad " AW " $2 }
    $1 == "RM" { seen++; if (off($2, sqrt((64 / 3 + 0.01 * 4 / 6) / 4))) bad = bad " RM " $2 }
    END { if (seen != 3 || bad != "") { print f ":" bad " (" seen " results)"; exit 1 } }' "$d"/$f.DNO
done
echo "falling DC sweep: 56 rows as the rising sweep's, its stop value reached, AVG and RMS as rising"
