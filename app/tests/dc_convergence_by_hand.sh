#!/bin/sh
# Operating points that the Newton loop must not end early, against values
# worked out by hand (no reference simulator needed):
# - a level-1 NMOS load, gate and drain at 5 V, whose source node carries
#   nothing but the device's own bulk junction and GMIN: it settles where the
#   drain current (0.5 KP W/L (1 + LAMBDA vds) (vgs - von)^2) equals the
#   junction's leakage, a few pA, and ABSTOL = 1u is far above every current
#   of the circuit. Only the voltage steps can tell when the iterate has
#   stopped moving: within RELTOL of the hand value at RELTOL 1m and 1u.
set -e
program="$1"
. "$(dirname "$0")/batch_run.sh"
d=$(mktemp -d)
trap 'rm -rf "$d"' EXIT
for reltol in 1e-3 1e-6; do
  cat > "$d"/load_$reltol.cir <<DECK
mos load at abstol 1u, reltol $reltol
.OPTIONS ABSTOL=1u RELTOL=$reltol NUMDGT=8
VDD 9 0 DC 5
M9 9 9 5 0 MM W=5u L=5u
.MODEL MM NMOS(LEVEL=1 VTO=0.5 PHI=0.7 KP=1.0e-6 GAMMA=1.83 LAMBDA=0.115)
.DC VDD 5 5 1
.PRINT DC V(5)
.END
DECK
done
printf 'load_1e-3.cir /D\nload_1e-6.cir /D\n' > "$d"/b.txt
run_batch
# The hand value by bisection: vgs = vds = 5 - v, vbs = -v,
# von = VTO + GAMMA (sqrt(PHI + v) - sqrt(PHI)); leakage IS (1 - exp(-v/vt))
# + GMIN v with IS = 1e-14 and GMIN = 1e-12.
hand=$(awk 'function f(v,  vgst, vt) { vt = 0.025864186
                vgst = (5 - v) - (0.5 + 1.83 * (sqrt(0.7 + v) - sqrt(0.7))); if (vgst < 0) vgst = 0
                return 0.5e-6 * (1 + 0.115 * (5 - v)) * vgst * vgst - (1e-14 * (1 - exp(-v / vt)) + 1e-12 * v) }
  BEGIN { lo = 2; hi = 3; for (i = 0; i < 60; i++) { m = (lo + hi) / 2; if (f(m) > 0) lo = m; else hi = m }
          printf "%.9f", lo }')
for reltol in 1e-3 1e-6; do
  rows "$d"/load_$reltol.DNO | awk -v h="$hand" -v r="$reltol" '
    { e = $2 - h; if (e < 0) e = -e; n++
      if (e > r * h + 1e-6) { print "RELTOL " r ": V(5) = " $2 ", hand " h; exit 1 } }
    END { if (n != 1) { print "RELTOL " r ": rows " n; exit 1 } }'
done
