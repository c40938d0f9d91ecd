#!/bin/sh
# The mixed-signal example in batch: a NAND-enabled ring of three 10 ns
# gates drives an RC through a D to A interface and an A to D reads a ramp.
# By hand: C rests at 5 x 467/(467 + 200) = 3.50075 V ('1') and falls at 50
# ns to 5 x 7.13/(7.13 + 389) = 0.0899951 V ('0'), then changes every 30 ns;
# the ramp passes 1.5 V at 60 ns, so Y goes high at 70 ns, to 3.50026 V
# (467 Ohm against its 1 MOhm load). The analog side (the two resistors
# ramping linearly between the states' values over the new state's
# switching time, at those hand event times, into the RC) agrees with
# ngspice, whose B sources take the same resistances, within 25 mV (under
# 1% of the swing: the step control at the switching edges).
set -e
program="$1"
examples="$2"
. "$(dirname "$0")/ngspice_env.sh"
cp "$examples/mixed_ring.cir" "$d"/
echo "mixed_ring.cir /T" > "$d"/batch.txt
(cd "$d" && HOME="$d" "$program" @batch.txt >/dev/null) || { cat "$d"/batch.DOC; exit 1; }
grep -q 'Total runs with Error/Warnings 0' "$d"/batch.DOC || { cat "$d"/batch.DOC; exit 1; }
awk '/^Waveform Values/ { on = 1; next } on && $1 ~ /^-?[0-9.]+E-?[0-9]+$/ { print }' "$d"/mixed_ring.TNO > "$d"/ours.txt
cat > "$d"/ng.cir <<'DECK'
ring analog side
VHI HI 0 5
BLO C 0 I=V(C)/pwl(time, 0,467, 50n,467, 53.5n,7.13, 80n,7.13, 85.5n,467, 110n,467, 113.5n,7.13, 140n,7.13, 145.5n,467, 170n,467, 173.5n,7.13, 1,7.13)
BHI 0 C I=(V(HI)-V(C))/pwl(time, 0,200, 50n,200, 53.5n,389, 80n,389, 85.5n,200, 110n,200, 113.5n,389, 140n,389, 145.5n,200, 170n,200, 173.5n,389, 1,389)
R1 C OUT 1K
C1 OUT 0 10P
.OPTIONS RELTOL=1e-6 VNTOL=1e-9
.TRAN 0.05N 200N 0 0.05N
.PRINT TRAN V(OUT) V(C)
.END
DECK
(cd "$d" && ngspice -b ng.cir > ng.txt 2>/dev/null) || true
awk -F'\t' '$1 ~ /^[0-9]+$/ && NF >= 4 { print $2, $3, $4 }' "$d"/ng.txt > "$d"/theirs.txt
/usr/bin/python3 - "$d"/ours.txt "$d"/theirs.txt <<'PY'
import sys
import numpy as np
ours = np.loadtxt(sys.argv[1])
theirs = np.loadtxt(sys.argv[2])
t, out, c, y = ours[:, 0], ours[:, 1], ours[:, 2], ours[:, 3]
def at(column, time):
    return np.interp(time, t, column)
failures = []
def check(what, got, want, tol):
    if abs(got - want) > tol:
        failures.append(f"{what}: {got:.6g}, expected {want:.6g}")
high, low, yhigh = 5 * 467 / 667, 5 * 7.13 / 396.13, 5 * (467 * 1e6 / (467 + 1e6)) / (200 + 467 * 1e6 / (467 + 1e6))
check("V(C) before the first event", at(c, 49e-9), high, 1e-4)
for time, level in [(54e-9, low), (79e-9, low), (86e-9, None), (109e-9, None), (114e-9, low), (139e-9, low),
                    (146e-9, None), (169e-9, None), (174e-9, low)]:
    if level is None:
        if at(c, time) < 3.0:
            failures.append(f"V(C) at {time:.3g} s is {at(c, time):.4g}, expected high")
    else:
        check(f"V(C) at {time:.3g} s", at(c, time), level, 0.03)
check("V(Y) before 70 ns", at(y, 69.9e-9), low, 1e-4)
check("V(Y) after its switch", at(y, 76e-9), yhigh, 1e-4)
# The analog side against ngspice over the whole run.
ng_out = np.interp(t, theirs[:, 0], theirs[:, 1])
worst = np.max(np.abs(out - ng_out))
print(f"mixed ring: worst V(OUT) difference from ngspice {worst:.3g} V over {len(t)} rows")
if worst > 0.025:
    failures.append(f"V(OUT) differs from ngspice by {worst:.3g} V")
if failures:
    print("\n".join(failures))
    sys.exit(1)
PY
