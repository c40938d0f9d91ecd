#!/bin/sh
# Operating points the Newton loop must find, against values worked out by
# hand (no reference simulator needed):
# - a level-1 NMOS load, gate and drain at 5 V, whose source node carries
#   nothing but the device's own bulk junction and GMIN: it settles where the
#   drain current (0.5 KP W/L (1 + LAMBDA vds) (vgs - von)^2) equals the
#   junction's leakage, a few pA, and ABSTOL = 1u is far above every current
#   of the circuit. Only the voltage steps can tell when the iterate has
#   stopped moving: within RELTOL of the hand value at RELTOL 1m and 1u;
# - .NODESET starts the solve and then lets go of its node: a 1k/1k divider
#   fed by 1 V and 2 V with V(OUT) set to 3 V prints half its input at every
#   DC point and at the first time point of a transient; a CMOS latch settles
#   in the state its nodesets point to (nodesets 4 V and 1 V give 5 V and
#   0 V, the other way round the other state), not at the nodeset values;
#   a diode fed from 5 V through 1k with its anode set to 3 V, whose junction
#   pass fails and whose fixing passes hold the nodeset, still ends where
#   its current IS (exp(v/vt) - 1) + GMIN v is the resistor's (5 - v)/1k;
# - a ring of 3 to 101 level-1 CMOS inverters without load capacitors and
#   without .IC rests at the inverter's switching point, where both devices
#   carry the same saturation current: with LAMBDA = 0 and each source on its
#   bulk, KPn (v - VTn)^2 = KPp (VDD - v - |VTp|)^2 gives
#   v = (VDD - |VTp| + 2 VTn) / 3 = 1.683333 V for KPn = 4 KPp. From the
#   uniform start every stage sits in saturation with only GMIN on its node,
#   and the gains of the long rings multiply past the double range in the
#   pivot order kept from the set-up.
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
cat > "$d"/divider.cir <<'DECK'
divider with a nodeset
V1 IN 0 1
R1 IN OUT 1k
R2 OUT 0 1k
C1 OUT 0 1n
.NODESET V(OUT)=3
.DC V1 1 2 1
.TRAN 1u 2u
.OPTIONS NUMDGT=8
.PRINT DC V(OUT)
.PRINT TRAN V(OUT)
.END
DECK
for state in "4 1" "1 4"; do
  set -- $state
  cat > "$d"/latch_$1.cir <<DECK
cmos latch with nodesets A=$1 B=$2
VSUP VDD 0 DC 5
MP1 A B VDD VDD PCH L=2u W=20u
MN1 A B 0 0 NCH L=2u W=10u
MP2 B A VDD VDD PCH L=2u W=20u
MN2 B A 0 0 NCH L=2u W=10u
.MODEL NCH NMOS(LEVEL=1 VTO=0.8 KP=60u GAMMA=0.5 PHI=0.7 LAMBDA=0.02)
.MODEL PCH PMOS(LEVEL=1 VTO=-0.9 KP=25u GAMMA=0.6 PHI=0.7 LAMBDA=0.03)
.NODESET V(A)=$1 V(B)=$2
.DC VSUP 5 5 1
.OPTIONS NUMDGT=10
.PRINT DC V(A) V(B)
.END
DECK
done
cat > "$d"/diode.cir <<'DECK'
diode with a nodeset
V1 1 0 5
R1 1 2 1k
D1 2 0 DX
.MODEL DX D(IS=1e-14)
.NODESET V(2)=3
.DC V1 5 5 1
.OPTIONS NUMDGT=10
.PRINT DC V(2)
.END
DECK
rings="3 31 51 75 101"
for n in $rings; do
  {
    echo "cmos ring of $n stages"
    echo "VSUP VDD 0 DC 5"
    i=1
    while [ "$i" -le "$n" ]; do
      next=$((i % n + 1))
      echo "MP$i $next $i VDD VDD PCH L=2u W=10u"
      echo "MN$i $next $i 0 0 NCH L=2u W=10u"
      i=$((i + 1))
    done
    echo ".MODEL NCH NMOS(LEVEL=1 VTO=0.7 KP=100u)"
    echo ".MODEL PCH PMOS(LEVEL=1 VTO=-1.35 KP=25u)"
    echo ".OP"
    echo ".TRAN 1n 2n"
    echo ".OPTIONS NUMDGT=10"
    echo ".PRINT TRAN V(1) V($((n / 2 + 1))) V($n)"
    echo ".END"
  } > "$d"/ring_$n.cir
done
{
  printf 'load_1e-3.cir /D\nload_1e-6.cir /D\ndivider.cir /D\ndivider.cir /T\nlatch_4.cir /D\nlatch_1.cir /D\ndiode.cir /D\n'
  for n in $rings; do echo "ring_$n.cir /T"; done
} > "$d"/b.txt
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
rows "$d"/divider.DNO | awk '
  { e = $2 - $1 / 2; if (e < 0) e = -e; n++; if (e > 1e-6) { print "nodeset divider, DC: " $0; exit 1 } }
  END { if (n != 2) { print "nodeset divider, DC rows: " n; exit 1 } }'
rows "$d"/divider.TNO | awk '
  { e = $2 - 0.5; if (e < 0) e = -e; n++; if (e > 1e-6) { print "nodeset divider, transient: " $0; exit 1 } }
  END { if (n < 2) { print "nodeset divider, transient rows: " n; exit 1 } }'
# The high node within 1 uV of the supply, the low one within 1 uV of ground
# (a few nV of junction leakage through the on transistor).
for a in 4 1; do
  rows "$d"/latch_$a.DNO | awk -v a="$a" '
    function off(x, want) { e = x - want; if (e < 0) e = -e; return e > 1e-6 }
    { n++; if (off($2, a > 2 ? 5 : 0) || off($3, a > 2 ? 0 : 5)) { print "latch from A=" a ": " $0; exit 1 } }
    END { if (n != 1) { print "latch from A=" a ": rows " n; exit 1 } }'
done
rows "$d"/diode.DNO | awk '
  function f(v) { return (5 - v) / 1e3 - (1e-14 * (exp(v / 0.025864186) - 1) + 1e-12 * v) }
  { lo = 0; hi = 1; for (i = 0; i < 60; i++) { m = (lo + hi) / 2; if (f(m) > 0) lo = m; else hi = m }
    e = $2 - lo; if (e < 0) e = -e; n++
    if (e > 1e-3 * lo + 1e-6) { print "nodeset diode: " $0 ", hand " lo; exit 1 } }
  END { if (n != 1) { print "nodeset diode: rows " n; exit 1 } }'
for n in $rings; do
  rows "$d"/ring_$n.TNO | awk -v n="$n" '
    function off(x) { e = x - 5.05 / 3; if (e < 0) e = -e; return e > 1e-6 }
    { k++; if (off($2) || off($3) || off($4)) { print "ring of " n ": " $0; exit 1 } }
    END { if (k < 2) { print "ring of " n ": rows " k; exit 1 } }'
done
